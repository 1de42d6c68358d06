#!/usr/bin/env bash
# Runs scripts/run-pelorin2.sh on a build folder that is up to date, twice:
#   run-script-builds-nothing.sh SOURCE_DIR BUILD_DIR BUILD_TYPE
# Neither run may build a thing or configure again, and each must start
# Pelorin2 (with no display, it prints its one line and ends with 1).
set -u
source_dir=$1 build_dir=$2 build_type=$3
fail=0
for run in 1 2; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR -u XDG_SESSION_TYPE \
          BUILD_DIR="$build_dir" BUILD_TYPE="$build_type" JOBS=2 \
          bash "$source_dir/scripts/run-pelorin2.sh" 2>&1 </dev/null)
  code=$?
  echo "--- run $run (exit $code):"
  echo "$out"
  # Ninja's own check of the globbed folders is the one step it always takes.
  steps=$(grep -E '^\[[0-9]+/[0-9]+\]' <<<"$out" | grep -v 'Re-checking globbed directories')
  [ -z "$steps" ] || { echo "FAIL: run $run built something"; fail=1; }
  grep -q '^ninja: no work to do\.$' <<<"$out" || { echo "FAIL: run $run: Ninja did not report that nothing was to do"; fail=1; }
  ! grep -q '^-- Configuring' <<<"$out" || { echo "FAIL: run $run configured again"; fail=1; }
  [ "$code" -eq 1 ] && [ "$(tail -n 1 <<<"$out")" = "Pelorin2: needs a graphical display (X11 or Wayland) and found none; start it in a desktop session, or set DISPLAY or WAYLAND_DISPLAY" ] ||
    { echo "FAIL: run $run did not start Pelorin2"; fail=1; }
done
exit "$fail"
