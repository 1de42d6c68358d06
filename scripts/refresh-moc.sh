#!/usr/bin/env bash
# Makes the next build run Qt's moc scan again in a build folder. Sources are
# globbed, and a header added since the last build is otherwise not scanned
# (the scan's stamp does not depend on the list of headers), which ends in
# missing meta-objects at link time. The scan itself only redoes what changed.
set -eu
[ -d "${1:?build folder}" ] || exit 0
find "$1" -path '*_autogen/timestamp' -delete 2>/dev/null || true
