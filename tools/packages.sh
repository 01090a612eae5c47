# Sourced by the scripts in tools/ and by bench/run.py: ensure_packages PACKAGE...
# installs the Debian packages that are missing, with apt-get as root, or
# through sudo (which asks for the password as usual). Where it cannot
# install (not root, and no sudo that may be used), it names the missing
# packages and the command that installs them, on stderr, and returns 1.
ensure_packages() {
  local missing=()
  local pkg
  local -A seen=()
  for pkg in "$@"; do
    [ -n "${seen[$pkg]:-}" ] && continue
    seen[$pkg]=1
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! _may_sudo; then
      _cannot_install "${missing[@]}"
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq || return
  # Through env, as sudo leaves out the caller's environment.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" || return
}

# Whether sudo may run apt-get here: without a password, or after asking for
# it on the terminal.
_may_sudo() {
  command -v sudo >/dev/null 2>&1 || return 1
  sudo -n true 2>/dev/null && return 0
  # No terminal to ask on (a cron job, a pipeline without one): give up.
  (: </dev/tty) 2>/dev/null || return 1
  echo "Installing needs root: sudo asks for your password." >&2
  sudo -v
}

_cannot_install() {
  {
    echo "These Debian packages are missing: $*"
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
      echo "They cannot be installed from here: not root, and there is no sudo."
    else
      echo "They cannot be installed from here: not root, and sudo may not be used."
    fi
    echo "Install them as root with:"
    echo "  su -c 'apt-get install $*'"
    echo "then run this again."
  } >&2
}

# Packages that building the program needs.
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev zlib1g-dev)
# Packages that the program's window needs at run time beyond what the build
# brings: on Wayland, the title bar and close button that libdecor draws, and
# the GL drivers through which SDL presents there.
RUN_PACKAGES=(libdecor-0-plugin-1-cairo libgl1-mesa-dri)
# Packages that building the Debian package needs.
DEB_PACKAGES=(dpkg-dev file)
# Packages that cross-building the Windows program needs (the host's own
# compiler and zlib build its icon generator; wixl and msitools its
# Windows Installer package).
WINDOWS_PACKAGES=(g++ cmake make zlib1g-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wixl
                  msitools)
# Packages that running the Windows program's tests needs: wine, a window
# manager for its real-window tests, and wrestool (icoutils), which reads
# the .exe's resources back.
WINE_PACKAGES=(wine wine64 openbox wmctrl icoutils)
# Packages that building the browser version needs.
WEB_PACKAGES=(emscripten nodejs)
# The browsers that the browser tests play it in, Debian's own: Chromium,
# Firefox ESR, and WebKitGTK's MiniBrowser with its WebDriver, which runs
# under Xvfb (xprop waits for openbox, the window manager of its full
# screen).
BROWSER_PACKAGES=(chromium firefox-esr webkit2gtk-driver xvfb openbox x11-utils)
