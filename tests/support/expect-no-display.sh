#!/usr/bin/env bash
# Starts a program with no display at all and checks what it says:
#   expect-no-display.sh PROGRAM NAME
# It must end with 1 and print one line, its NAME first, saying that it needs
# a graphical display; nothing on standard output.
set -u
program=$1 name=$2
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR -u XDG_SESSION_TYPE \
  timeout 20 "$program" >"$out" 2>"$err" </dev/null
code=$?
expected="$name: needs a graphical display (X11 or Wayland) and found none; start it in a desktop session, or set DISPLAY or WAYLAND_DISPLAY"
fail=0
[ "$code" -eq 1 ] || { echo "exit code $code, not 1"; fail=1; }
[ "$(cat "$err")" = "$expected" ] && [ "$(wc -l <"$err")" -eq 1 ] ||
  { echo "standard error, not the one line expected:"; cat "$err"; fail=1; }
[ ! -s "$out" ] || { echo "standard output not empty:"; cat "$out"; fail=1; }
[ "$fail" -eq 0 ] && echo "$name: exit 1 and the one line"
exit "$fail"
