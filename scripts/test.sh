#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the suite under AddressSanitizer and UndefinedBehaviorSanitizer,
#   2. the threaded stress tests (label "tsan") under ThreadSanitizer,
#   3. each libFuzzer target for a bounded time (FUZZ_SECONDS, default 60),
#   4. the desktop entries and AppStream metadata through their validators,
#   5. the whole suite on the normal build; its summary closes the output.
# JOBS sets how many compilers and tests run at once (default: every core),
# e.g. JOBS=8 bash scripts/test.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-$(nproc)}
export JOBS=$jobs
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

bash "$here/scripts/setup.sh"

step() { printf '\n=== %s\n' "$*"; }

step "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DPELORIN_SANITIZE=address,undefined -DPELORIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$here/build-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$here/build-asan" -j"$jobs" --output-on-failure -LE nosan

step "ThreadSanitizer (label tsan)"
cmake -S "$here" -B "$here/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELORIN_SANITIZE=thread -DPELORIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$here/build-tsan" -j"$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$here/build-tsan" -j"$jobs" --output-on-failure -L tsan --no-tests=ignore

if [ -d "$here/fuzz" ]; then
  step "libFuzzer targets"
  CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELORIN_FUZZ=ON -DPELORIN_BUILD_GUI=OFF -DBUILD_TESTING=OFF -DPELORIN_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$here/build-fuzz" -j"$jobs"
  for fuzzer in "$here"/build-fuzz/fuzz/*_fuzzer; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus=$(mktemp -d)
    [ -d "$here/fuzz/corpus/$name" ] && cp -r "$here/fuzz/corpus/$name/." "$corpus/"
    echo "--- $name"
    "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
    rm -rf "$corpus"
  done
fi

shopt -s nullglob
desktop=("$here"/panel/data/*.desktop "$here"/companion/data/*.desktop)
metainfo=("$here"/panel/data/*.metainfo.xml "$here"/companion/data/*.metainfo.xml)
if [ ${#desktop[@]} -gt 0 ] || [ ${#metainfo[@]} -gt 0 ]; then
  step "Desktop entries and AppStream metadata"
  for f in "${desktop[@]}"; do desktop-file-validate "$f"; echo "valid: $(basename "$f")"; done
  for f in "${metainfo[@]}"; do appstreamcli validate --no-net --pedantic "$f"; done
fi

step "Test suite"
ctest --test-dir "$here/build" -j"$jobs" --output-on-failure
