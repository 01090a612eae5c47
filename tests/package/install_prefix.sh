#!/usr/bin/env bash
# Installs a build with `cmake --install` into other prefixes than the
# configured one, and under DESTDIR, and checks that each holds the files of
# a plain install and no Debian-only ones, and that the paths written into
# the installed files are those of that install's prefix:
# install_prefix.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

plain="bin/cubenet
share/applications/cubenet.desktop
share/doc/cubenet/README.md
share/doc/cubenet/copyright
share/icons/hicolor/128x128/apps/cubenet.png
share/icons/hicolor/16x16/apps/cubenet.png
share/icons/hicolor/24x24/apps/cubenet.png
share/icons/hicolor/256x256/apps/cubenet.png
share/icons/hicolor/32x32/apps/cubenet.png
share/icons/hicolor/48x48/apps/cubenet.png
share/icons/hicolor/64x64/apps/cubenet.png
share/man/man1/cubenet.1.gz
share/metainfo/org.example.cubenet.metainfo.xml"
debian_only="share/doc/cubenet/changelog.Debian.gz
share/lintian/overrides/cubenet"

files_under() { (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort; }

check() {  # what, root of the tree on disk, prefix as installed, expected files
  local what=$1 root=$2 prefix=$3 expected=$4
  local actual
  actual=$(files_under "$root")
  [ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] ||
    fail "$what: file list differs:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual"))"
  # The manual names the documentation directory of this prefix, and no
  # installed text file names any other place.
  local page
  page=$(zcat "$root/share/man/man1/cubenet.1.gz")
  grep -qxF ".IR $prefix/share/doc/cubenet/ ." <<<"$page" ||
    fail "$what: the manual does not name $prefix/share/doc/cubenet/: $(grep -A1 '^\.SH SEE ALSO' <<<"$page")"
  local text
  text=$(cat <(echo "$page") "$root"/share/applications/cubenet.desktop "$root"/share/metainfo/*.xml)
  ! grep -nE '(/usr|/opt|/home|/root|/tmp)/' <<<"$(grep -vF "$prefix/" <<<"$text")" ||
    fail "$what: an installed file names another directory"
  # Every file installed is in the manifest (without DESTDIR), so that it
  # can be removed.
  local manifest
  manifest=$(LC_ALL=C sort "$build/install_manifest.txt")
  [ "$manifest" = "$(sed "s|^|$prefix/|" <<<"$actual" | LC_ALL=C sort)" ] ||
    fail "$what: install_manifest.txt differs from the files installed"
  echo "$what: $(wc -l <<<"$actual") files; the manual names $prefix/share/doc/cubenet/"
}

# A user's prefix, given to the install.
cmake --install "$build" --prefix "$tmp/home/.local" >/dev/null
check "--prefix ~/.local" "$tmp/home/.local" "$tmp/home/.local" "$plain"

# Staged under DESTDIR, as packagers do: the paths are the prefix's alone.
DESTDIR=$tmp/stage cmake --install "$build" --prefix /opt/cubenet >/dev/null
check "DESTDIR with --prefix /opt/cubenet" "$tmp/stage/opt/cubenet" /opt/cubenet "$plain"

# The configured prefix, when none is given.
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
DESTDIR=$tmp/default cmake --install "$build" >/dev/null
check "the configured prefix $configured" "$tmp/default$configured" "$configured" "$plain"

# The Debian-only files are a component of their own.
cmake --install "$build" --prefix "$tmp/debian" --component debian >/dev/null
actual=$(files_under "$tmp/debian")
[ "$actual" = "$debian_only" ] || fail "the debian component holds: $actual"
echo "the debian component: $(tr '\n' ' ' <<<"$actual")"
