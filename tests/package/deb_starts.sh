#!/usr/bin/env bash
# Unpacks the Debian package and checks it as a desktop would see it: the
# menu entry and metainfo validate against the unpacked tree, and the
# packaged binary opens its window under Xvfb with the title, class and icon
# that the menu entry and the installed icons promise: deb_starts.sh DEB_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(ls "$1"/cubenet_*.deb)
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
xvfb="" app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  # Asked to end, Xvfb removes its socket and lock.
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && { wait "$xvfb" || true; }
  rm -rf "$tmp"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$tmp/root"
root=$tmp/root

desktop-file-validate "$root/usr/share/applications/cubenet.desktop"
appstreamcli validate-tree --no-net --pedantic "$root"
# A key of the entry's group, or of the group given (an action's).
entry() {
  sed -n "/^\[${2:-Desktop Entry}\]/,/^\[/s/^$1=//p" "$root/usr/share/applications/cubenet.desktop"
}
exec_name=$(entry Exec)
[ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not in usr/bin"
[ -f "$root/usr/share/icons/hicolor/64x64/apps/$(entry Icon).png" ] || fail "no icon $(entry Icon)"

mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$tmp/display"
export DISPLAY=:$number
# For the tests' check that no X server of theirs is left behind
# (tests/e2e/left_behind.py): display, process, start time and socket.
if [ -n "${CUBENET_X_RECORD:-}" ]; then
  echo "$number $xvfb $(sed 's/.*) //' "/proc/$xvfb/stat" | cut -d' ' -f20)" \
    "$(stat -c '%i %.9Z' "/tmp/.X11-unix/X$number" 2>/dev/null || echo -)" >>"$CUBENET_X_RECORD"
fi

# Starts the packaged binary with the arguments given and waits for its
# window: sets app and wid. `what` says which start it was.
start() {  # what, arguments...
  local what=$1
  shift
  "$root/usr/bin/$exec_name" "$@" &
  app=$!
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -1) && [ -n "$wid" ] && break
    kill -0 "$app" 2>/dev/null || fail "$what: the packaged binary exited at start"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "$what: no window within 10 seconds"
}
# SDL turns SIGTERM into a quit event: the program ends cleanly.
end_cleanly() {  # what
  kill -TERM "$app"
  local status=0
  wait "$app" || status=$?
  app=""
  [ "$status" -eq 0 ] || fail "$1: exit status $status after SIGTERM"
}

start "the entry"
title=$(xdotool getwindowname "$wid")
[ "$title" = "立方体の展開図" ] || fail "window title '$title'"
class=$(xprop -id "$wid" WM_CLASS)
echo "$class"
grep -q "\"$(entry StartupWMClass)\"" <<<"$class" || fail "WM_CLASS does not match StartupWMClass"
xprop -id "$wid" -notype 32c _NET_WM_ICON >"$tmp/icon.txt"
python3 "$here/icon_matches.py" "$tmp/icon.txt" \
  "$root/usr/share/icons/hicolor/64x64/apps/cubenet.png" || fail "window icon differs"
end_cleanly "the entry"
echo "packaged binary opened its window and ended cleanly"

# Each action of the entry starts the packaged binary, which takes its
# arguments and opens its window.
for action in $(entry Actions | tr ';' ' '); do
  read -r -a command <<<"$(entry Exec "Desktop Action $action")"
  [ "${command[0]}" = "$exec_name" ] || fail "the action $action runs ${command[0]}"
  start "the action $action" "${command[@]:1}"
  end_cleanly "the action $action"
  echo "the action $action (${command[*]}) opened its window and ended cleanly"
done
