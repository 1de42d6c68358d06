#!/usr/bin/env bash
# Runs a command against a private PulseAudio server with one null sink "ci",
# so that ALSA's "default" reaches it through the pulse plugin. The server gets
# its own HOME and runtime folder and is ended when the command ends.
# Inside the command: PULSE_TEST_SINK=ci, and `parec -d ci.monitor` records.
set -u
work=$(mktemp -d)
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_SINK ALSA_CONFIG_PATH
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
  -L module-native-protocol-unix -L "module-null-sink sink_name=ci rate=48000" \
  >"$work/pa.log" 2>&1 &
server=$!
cleanup() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 1 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "with-pulse: the PulseAudio server did not start" >&2
  cat "$work/pa.log" >&2
  exit 1
fi
pactl set-default-sink ci >/dev/null 2>&1
export PULSE_TEST_SINK=ci
"$@"
