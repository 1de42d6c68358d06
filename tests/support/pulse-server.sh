#!/usr/bin/env bash
# The private PulseAudio server of a tests/support/with-pulse.sh run, by its
# own process id (kept in $PULSE_TEST_WORK/server.pid): never anyone else's.
#   start [RATIO]  a new server on this run's runtime folder; returns once it answers
#   stop    ends it (and waits)      kill    SIGKILL, as a crash would
#   freeze  SIGSTOP                  thaw    SIGCONT
#   pid     prints its id
# With a RATIO (such as 1.01 or 0.99; else PULSE_TEST_CLOCK, when set) the
# server runs under libfaketime, so that its sink's clock runs that much fast
# or slow against the system's, as a real card's crystal does, only more.
set -u
work=${PULSE_TEST_WORK:?run under tests/support/with-pulse.sh}
pidfile=$work/server.pid
pid=$(cat "$pidfile" 2>/dev/null || true)
case "${1:-}" in
  start)
    n=$(ls "$work" | grep -c '^pa.*\.log$')
    clock=()
    ratio=${2:-${PULSE_TEST_CLOCK:-}}
    if [ -n "$ratio" ]; then
      lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -n 1)
      [ -n "$lib" ] || { echo "pulse-server: libfaketime is not installed" >&2; exit 1; }
      clock=(env LD_PRELOAD="$lib" FAKETIME="+0 x$ratio" FAKETIME_NO_CACHE=1)
    fi
    "${clock[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
      -L module-native-protocol-unix -L "module-null-sink sink_name=ci rate=44100" \
      >"$work/pa$n.log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 1 100); do
      pactl info >/dev/null 2>&1 && { pactl set-default-sink ci >/dev/null 2>&1; exit 0; }
      kill -0 $! 2>/dev/null || break
      sleep 0.1
    done
    exit 1 ;;
  stop)
    [ -n "$pid" ] || exit 0
    kill -CONT "$pid" 2>/dev/null; kill "$pid" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    rm -f "$pidfile" ;;
  kill) [ -n "$pid" ] && kill -KILL "$pid" && for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done ;;
  freeze) [ -n "$pid" ] && kill -STOP "$pid" ;;
  thaw) [ -n "$pid" ] && kill -CONT "$pid" ;;
  pid) echo "$pid" ;;
  *) echo "usage: $0 start|stop|kill|freeze|thaw|pid" >&2; exit 2 ;;
esac
