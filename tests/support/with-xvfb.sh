#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb on a free display number), with
# a window manager in front when the first argument names one: --openbox, or
# --icewm (with its taskbar). Both servers get their own HOME and are ended,
# by process id, when the command ends. Inside the command: DISPLAY,
# QT_QPA_PLATFORM=xcb, and XVFB_WM=openbox, icewm or none.
set -u
wm=none
case "${1:-}" in
  --openbox) wm=openbox; shift ;;
  --icewm) wm=icewm; shift ;;
esac
work=$(mktemp -d)
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
# No session bus goes with the private display; without this, a client
# looking for one would have D-Bus start a daemon for the display, which
# would outlive it.
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
xvfb_pid="" wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server writes the display number it took once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

if [ "$wm" != none ]; then
  case "$wm" in
    openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    # No session manager and no start-up programs: the window manager alone.
    icewm) icewm >"$work/wm.log" 2>&1 & ;;
  esac
  wm_pid=$!
  # Ready once it has named itself on the root window.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    echo "with-xvfb: $wm did not start" >&2
    cat "$work/wm.log" >&2
    exit 1
  fi
fi

export QT_QPA_PLATFORM=xcb XVFB_WM=$wm
"$@"
