#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pelorin2.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$here/scripts/setup.sh" >/dev/null
exec "${BUILD_DIR:-$here/build}/panel/Pelorin2" "$@"
