#!/usr/bin/env bash
# Takes a screenshot of the real window under Xvfb, after clicking the given
# surface positions: tools/screenshot.sh OUT.png [X,Y ...]
# Needs xvfb, xdotool, x11-apps and a built build/release/cubenet (or $CUBENET).
set -euo pipefail
out=$1
shift
bin=${CUBENET:-build/release/cubenet}
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$fifo"' EXIT
read -r number <"$fifo"
export DISPLAY=:$number
"$bin" &
app=$!
wid=""
for _ in $(seq 50); do
  wid=$(xdotool search --pid "$app" 2>/dev/null | head -1) && [ -n "$wid" ] && break
  sleep 0.1
done
sleep 0.3
for point in "$@"; do
  xdotool mousemove --window "$wid" "${point%,*}" "${point#*,}" click 1
  sleep 0.15
done
sleep 0.3
xwd -silent -id "$wid" >"$out.xwd"
python3 "$(dirname "$0")/xwd2png.py" "$out.xwd" "$out"
rm -f "$out.xwd"
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
