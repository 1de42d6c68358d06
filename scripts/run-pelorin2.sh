#!/usr/bin/env bash
# Installs what is missing, builds Pelorin2 (nothing when nothing changed), and
# starts it with the given arguments. The build shows its progress; BUILD_DIR,
# BUILD_TYPE and JOBS are read as scripts/setup.sh reads them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/setup.sh" Pelorin2
exec "${BUILD_DIR:-$here/build}/panel/Pelorin2" "$@"
