# Sourced by the play and test scripts: installs the Debian packages that are
# missing, with sudo when not root.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# Packages that building the program needs.
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev zlib1g-dev)
# Packages that building the Debian package needs.
DEB_PACKAGES=(dpkg-dev file)
