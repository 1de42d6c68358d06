#!/usr/bin/env bash
# Runs a command against a private PulseAudio server with one null sink "ci"
# at 44100 Hz, so that ALSA's "default" reaches it through the pulse plugin and
# a 44100 Hz stream is recorded sample for sample. The server gets its own
# HOME and runtime folder and is ended when the command ends.
#
# Inside the command:
#   PULSE_TEST_SINK=ci           `parec -d ci.monitor` records
#   PULSE_TEST_SERVER=<script>   `$PULSE_TEST_SERVER start|stop|kill|freeze|thaw|pid`
#                                controls this run's server (start waits until it answers;
#                                `start 1.01` runs its sink's clock 1 % fast)
# PULSE_TEST_CLOCK=<ratio> runs every server of the run on such a clock.
# With --no-server the command starts without a server (start it with the script).
set -u
start_now=1
if [ "${1:-}" = "--no-server" ]; then start_now=0; shift; fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
export HOME=$work/home XDG_RUNTIME_DIR=$work/run PULSE_TEST_WORK=$work
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_SINK ALSA_CONFIG_PATH
export PULSE_TEST_SINK=ci PULSE_TEST_SERVER=$here/pulse-server.sh
cleanup() { "$PULSE_TEST_SERVER" stop; rm -rf "$work"; }
trap cleanup EXIT
if [ $start_now = 1 ] && ! "$PULSE_TEST_SERVER" start; then
  echo "with-pulse: the PulseAudio server did not start" >&2
  cat "$work"/pa*.log >&2
  exit 1
fi
"$@"
