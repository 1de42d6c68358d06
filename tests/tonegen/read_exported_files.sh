#!/usr/bin/env bash
# Exported wave files, read by sox and by Python's wave module: each must see
# the channels, rate, sample width and frame count that the file was made with.
set -euo pipefail
exporter=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$exporter" "$out" >"$out/manifest"
[ -s "$out/manifest" ] || { echo "nothing exported"; exit 1; }
status=0
while read -r file channels rate width frames; do
  got="$(soxi -c "$file") $(soxi -r "$file") $(soxi -b "$file") $(soxi -s "$file")"
  want="$channels $rate $((width * 8)) $frames"
  if [ "$got" != "$want" ]; then
    echo "soxi $(basename "$file"): got '$got', want '$want'"; status=1
  fi
  got=$(python3 - "$file" <<'PY'
import sys, wave
with wave.open(sys.argv[1], "rb") as w:
    frames = w.readframes(w.getnframes())
    assert len(frames) == w.getnframes() * w.getnchannels() * w.getsampwidth(), "short read"
    print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes())
PY
)
  want="$channels $rate $width $frames"
  if [ "$got" != "$want" ]; then
    echo "python wave $(basename "$file"): got '$got', want '$want'"; status=1
  fi
  echo "read $(basename "$file"): $want"
done <"$out/manifest"
exit $status
