#!/usr/bin/env bash
# Starts a program as a launcher would, on the X server of with-xvfb.sh:
#   desktop-entry-window.sh LISTENER PROGRAM DESKTOP_FILE
# through a link of another name, with DESKTOP_STARTUP_ID set. Every window
# the program maps must carry the class that the entry's StartupWMClass names,
# and the program must end the launch (a "remove" message for its id) when
# the entry says StartupNotify=true.
set -u
listener=$1 program=$2 entry=$3
work=$(mktemp -d)
listener_pid="" program_pid=""
cleanup() {
  for pid in $program_pid $listener_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
notify=$(sed -n 's/^StartupNotify=//p' "$entry")
[ -n "$wm_class" ] || { echo "FAIL: $entry names no StartupWMClass"; exit 1; }

"$listener" >"$work/messages" &
listener_pid=$!
for _ in $(seq 1 100); do grep -q '^ready$' "$work/messages" && break; sleep 0.1; done
ln -s "$program" "$work/renamed-program"
id="desktop-entry-test-$$_TIME0"
DESKTOP_STARTUP_ID=$id "$work/renamed-program" >"$work/output" 2>&1 </dev/null &
program_pid=$!

# The program's windows: the root window's children that are mapped and carry its process id.
windows() {
  xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | while read -r w; do
    xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q "= $program_pid\$" || continue
    xwininfo -id "$w" | grep -q 'Map State: IsViewable' && echo "$w"
  done
}
shown=""
for _ in $(seq 1 200); do
  shown=$(windows)
  [ -n "$shown" ] && { [ "$notify" != true ] || grep -qF "remove: ID=$id" "$work/messages"; } && break
  sleep 0.1
done
[ -n "$shown" ] || { echo "FAIL: no window shown"; cat "$work/output"; exit 1; }
for w in $shown; do
  class=$(xprop -id "$w" WM_CLASS)
  echo "window $w: $class"
  [[ "$class" == *", \"$wm_class\"" ]] || { echo "FAIL: the class is not \"$wm_class\""; fail=1; }
done
if [ "$notify" = true ]; then
  grep -qxF "remove: ID=$id" "$work/messages" && echo "launch ended: remove: ID=$id" ||
    { echo "FAIL: no startup-notification remove message for $id"; cat "$work/messages"; fail=1; }
fi
exit "$fail"
