#!/usr/bin/env bash
# Takes a screenshot of the real window under Xvfb, after clicking the given
# surface positions: tools/screenshot.sh OUT.png [X,Y | wait:MS ...]
# (wait:MS waits that many milliseconds more before the next click or the
# shot, to catch the middle of a fold). The program's options, such as
# --fold, in $CUBENET_ARGS.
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
# shellcheck disable=SC2086
"$bin" ${CUBENET_ARGS:-} &
app=$!
wid=""
for _ in $(seq 50); do
  wid=$(xdotool search --pid "$app" 2>/dev/null | head -1) && [ -n "$wid" ] && break
  sleep 0.1
done
sleep 0.3
for point in "$@"; do
  if [[ $point == wait:* ]]; then
    sleep "$(awk "BEGIN { print ${point#wait:} / 1000 }")"
    continue
  fi
  xdotool mousemove --window "$wid" "${point%,*}" "${point#*,}" click 1
  sleep 0.15
done
sleep 0.3
xwd -silent -id "$wid" >"$out.xwd"
python3 "$(dirname "$0")/xwd2png.py" "$out.xwd" "$out"
rm -f "$out.xwd"
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
