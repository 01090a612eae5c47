#!/usr/bin/env bash
# Checks ensure_packages of tools/packages.sh as users without root see it:
# with no sudo, with sudo that asks for a password (on a terminal and with
# none) and with sudo that needs none; and that the scripts that install
# (tools/play.sh, test.sh, package.sh, windows.sh, web.sh) stop with its
# message and status 1 before building.
# Run as root, the cases run as the user nobody and once more as root; run
# as another user, they run as that user. apt-get and sudo are stand-ins
# that log their calls: nothing is installed. ensure_packages.sh SOURCE_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
mkdir -m 777 "$tmp/log" "$tmp/home"
missing_a=cubenet-test-no-such-package-a
missing_b=cubenet-test-no-such-package-b

# Every command of the system but sudo and apt-get, then the stand-ins.
mkdir "$tmp/bin" "$tmp/fake"
# One ln a directory; a name found earlier on PATH is kept (ln refuses to
# overwrite it).
for dir in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
  [ -d "$dir" ] && ! [ -L "$dir" ] || continue
  ln -s "$dir"/* "$tmp/bin/" 2>/dev/null || true
done
rm -f "$tmp/bin/sudo" "$tmp/bin/apt-get"
cat >"$tmp/bin/apt-get" <<'EOF'
#!/bin/bash
[ "$1" = update ] || [ "$DEBIAN_FRONTEND" = noninteractive ] || echo "apt-get may ask questions" >>"$LOG"
echo "$(id -u) apt-get $*" >>"$LOG"
EOF
# FAKE_SUDO: nopasswd (as NOPASSWD in sudoers), password (asks on the
# terminal; the password is "right") or denied (asks, then refuses).
cat >"$tmp/fake/sudo" <<'EOF'
#!/bin/bash
case $1 in
  -n)
    [ "$FAKE_SUDO" = nopasswd ] || { echo "sudo: a password is required" >&2; exit 1; }
    shift
    [ "$*" = true ] && exit 0 ;;
  -v)
    [ "$FAKE_SUDO" = nopasswd ] && exit 0
    exec 3<>/dev/tty || { echo "sudo: no tty" >&2; exit 1; }
    printf '[sudo] password for %s: ' "$(id -un 2>/dev/null || id -u)" >&3
    read -r password <&3
    [ "$FAKE_SUDO" = denied ] && { echo "Sorry, user may not run sudo here." >&2; exit 1; }
    [ "$password" = right ] || { echo "sudo: 1 incorrect password attempt" >&2; exit 1; }
    exit 0 ;;
esac
[ "$FAKE_SUDO" = nopasswd ] || [ "$FAKE_SUDO" = password ] || exit 1
echo "sudo $*" >>"$LOG"
exec env -u DEBIAN_FRONTEND "$@"  # as sudo's env_reset
EOF
chmod 755 "$tmp/bin/apt-get" "$tmp/fake/sudo"
cp "$src/tools/packages.sh" "$tmp/packages.sh"
chmod -R a+rX "$tmp/bin" "$tmp/fake" "$tmp/packages.sh"

users=(self)
[ "$(id -u)" -eq 0 ] && users=(nobody root)
as() {  # user, then the command with its environment
  local who=$1
  shift
  if [ "$who" = nobody ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}

# Runs a command as the given user with the given sudo (none, or a mode),
# without a controlling terminal, or on one (a pseudo-terminal from script,
# fed TTY_INPUT); sets status, out, err and calls (the log of apt-get and
# sudo).
run() {  # user, sudo, tty|notty, command...
  local who=$1 sudo_mode=$2 tty=$3
  shift 3
  local path=$tmp/bin
  [ "$sudo_mode" = none ] || path=$tmp/fake:$path
  : >"$tmp/log/calls"
  chmod 666 "$tmp/log/calls"
  local environment=(env -i "PATH=$path" "HOME=$tmp/home" "LOG=$tmp/log/calls"
                     "FAKE_SUDO=$sudo_mode" LANG=C.UTF-8)
  status=0
  if [ "$tty" = tty ]; then
    (cd "$tmp" && as "$who" timeout 30 script -qec "$(printf '%q ' "${environment[@]}" "$@")" \
      /dev/null) <<<"$TTY_INPUT" >"$tmp/log/out" 2>"$tmp/log/err" || status=$?
  else
    (cd "$tmp" && as "$who" timeout 30 setsid -w "${environment[@]}" "$@" </dev/null) \
      >"$tmp/log/out" 2>"$tmp/log/err" || status=$?
  fi
  out=$(tr -d '\r' <"$tmp/log/out")  # a terminal ends lines with CR LF
  err=$(cat "$tmp/log/err")
  calls=$(cat "$tmp/log/calls")
}
ensure() { echo ". '$tmp/packages.sh' && ensure_packages $*"; }

expect_refusal() {  # what, reason
  [ "$status" -eq 1 ] || fail "$1: status $status, not 1 (stdout: $out; stderr: $err)"
  [ -z "$calls" ] || fail "$1: ran $calls"
  local text=$err$'\n'$out  # on a terminal both go to it
  grep -qxF "These Debian packages are missing: $missing_a $missing_b" <<<"$text" ||
    fail "$1: the missing packages are not named: $text"
  grep -qxF "They cannot be installed from here: not root, and $2." <<<"$text" ||
    fail "$1: no reason '$2': $text"
  grep -qxF "  su -c 'apt-get install $missing_a $missing_b'" <<<"$text" ||
    fail "$1: no command that installs them: $text"
}
expect_install() {  # what, expected calls
  [ "$status" -eq 0 ] || fail "$1: status $status (stdout: $out; stderr: $err)"
  [ "$calls" = "$2" ] || fail "$1: calls"$'\n'"$calls"$'\n'"instead of"$'\n'"$2"
}

for who in "${users[@]}"; do
  uid=$(as "$who" id -u)
  echo "== as $who (uid $uid)"
  # Nothing missing: nothing said, nothing run.
  for sudo_mode in none password; do
    run "$who" "$sudo_mode" notty bash -c "$(ensure bash coreutils)"
    [ "$status" -eq 0 ] && [ -z "$out$err$calls" ] ||
      fail "nothing missing, sudo $sudo_mode: status $status, '$out' '$err' '$calls'"
  done
  installed="$uid apt-get update -qq
$uid apt-get install -y -qq --no-install-recommends $missing_a $missing_b"
  if [ "$uid" -eq 0 ]; then
    # Root installs with apt-get itself, whatever sudo there is.
    for sudo_mode in none denied; do
      run "$who" "$sudo_mode" notty bash -c "$(ensure bash $missing_a $missing_b)"
      expect_install "root, sudo $sudo_mode" "$installed"
      grep -qxF "Installing: $missing_a $missing_b" <<<"$out" || fail "root: no 'Installing:'"
    done
    continue
  fi
  through_sudo="sudo apt-get update -qq
$uid apt-get update -qq
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing_a $missing_b
$uid apt-get install -y -qq --no-install-recommends $missing_a $missing_b"

  run "$who" none notty bash -c "$(ensure bash $missing_a $missing_b)"
  expect_refusal "no sudo" "there is no sudo"
  [ -z "$out" ] || fail "no sudo: the message is not on stderr alone: $out"
  TTY_INPUT="" run "$who" none tty bash -c "$(ensure $missing_a $missing_b)"
  expect_refusal "no sudo, on a terminal" "there is no sudo"

  # Each package is named once, however often it is asked for.
  run "$who" nopasswd notty bash -c "$(ensure bash $missing_a $missing_b $missing_a)"
  expect_install "sudo without a password" "$through_sudo"

  run "$who" password notty bash -c "$(ensure $missing_a $missing_b)"
  expect_refusal "sudo with a password, no terminal" "sudo may not be used"
  TTY_INPUT=right run "$who" password tty bash -c "$(ensure $missing_a $missing_b)"
  expect_install "sudo with the right password on a terminal" "$through_sudo"
  grep -q "password for" <<<"$out" || fail "sudo did not ask for the password: $out"
  TTY_INPUT=wrong run "$who" password tty bash -c "$(ensure $missing_a $missing_b)"
  expect_refusal "sudo with a wrong password" "sudo may not be used"
  TTY_INPUT=right run "$who" denied tty bash -c "$(ensure $missing_a $missing_b)"
  expect_refusal "sudo that refuses the user" "sudo may not be used"

  # The scripts themselves stop there, before building anything.
  rm -rf "$tmp/tree"
  mkdir -p "$tmp/tree/tools"
  scripts=(play test package windows web)
  cp "$src"/tools/packages.sh "$tmp/tree/tools/"
  for script in "${scripts[@]}"; do
    cp "$src/tools/$script.sh" "$tmp/tree/tools/" || fail "no tools/$script.sh"
  done
  printf '%s\n' "BUILD_PACKAGES+=($missing_a $missing_b)" \
    "WINDOWS_PACKAGES+=($missing_a $missing_b)" >>"$tmp/tree/tools/packages.sh"
  chmod -R a+rwX "$tmp/tree"
  for script in "${scripts[@]}"; do
    run "$who" none notty bash "$tmp/tree/tools/$script.sh"
    expect_refusal "tools/$script.sh" "there is no sudo"
    [ ! -e "$tmp/tree/build" ] || fail "tools/$script.sh built after all"
  done
done
echo "ensure_packages: installs as root and through sudo, and otherwise says what to run"
