#!/usr/bin/env bash
# Checks the Debian package's control fields and that it holds exactly the
# files of an install, each in its standard place: deb_contents.sh DEB_DIR
set -euo pipefail
deb=$(ls "$1"/cubenet_*.deb)
fail() { echo "FAIL: $*" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = cubenet ] || fail "package name"
[ "$(field Section)" = education ] || fail "section"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(field Depends)
echo "Depends: $depends"
# Computed by dpkg-shlibdeps from the binary: versioned, with SDL and libc.
for lib in libc6 libsdl2-2.0-0 libstdc++6; do
  grep -Eq "(^|, )${lib//+/\\+} \(>= [0-9.]+\)" <<<"$depends" || fail "no versioned dependency on $lib"
done
# On Wayland the title bar and close button come from libdecor's plugin.
recommends=$(field Recommends)
echo "Recommends: $recommends"
grep -Eq "(^|, )libdecor-0-plugin-1-cairo(,|$)" <<<"$recommends" ||
  fail "libdecor's plugin is not recommended"

expected="./usr/bin/cubenet
./usr/share/applications/cubenet.desktop
./usr/share/doc/cubenet/README.md
./usr/share/doc/cubenet/changelog.Debian.gz
./usr/share/doc/cubenet/copyright
./usr/share/icons/hicolor/128x128/apps/cubenet.png
./usr/share/icons/hicolor/16x16/apps/cubenet.png
./usr/share/icons/hicolor/24x24/apps/cubenet.png
./usr/share/icons/hicolor/256x256/apps/cubenet.png
./usr/share/icons/hicolor/32x32/apps/cubenet.png
./usr/share/icons/hicolor/48x48/apps/cubenet.png
./usr/share/icons/hicolor/64x64/apps/cubenet.png
./usr/share/lintian/overrides/cubenet
./usr/share/man/man1/cubenet.1.gz
./usr/share/metainfo/org.example.cubenet.metainfo.xml"
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] ||
  fail "file list differs:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual"))"
# Nothing but root-owned files with the usual modes.
bad=$(dpkg-deb -c "$deb" | awk '$2 != "root/root" ||
  ($1 !~ /^d/ && $1 != "-rw-r--r--" && !($6 == "./usr/bin/cubenet" && $1 == "-rwxr-xr-x")) ||
  ($1 ~ /^d/ && $1 != "drwxr-xr-x")')
[ -z "$bad" ] || fail "owners or modes: $bad"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
file "$tmp/usr/bin/cubenet" | grep -q ", stripped" || fail "binary not stripped"
for size in 16 24 32 48 64 128 256; do
  file "$tmp/usr/share/icons/hicolor/${size}x$size/apps/cubenet.png" |
    grep -q "PNG image data, $size x $size," || fail "icon of $size px"
done
# Compressed without a time stamp in the gzip header (bytes 4-7).
for gz in usr/share/man/man1/cubenet.1.gz usr/share/doc/cubenet/changelog.Debian.gz; do
  [ "$(od -An -tx1 -j4 -N4 "$tmp/$gz" | tr -d ' ')" = 00000000 ] || fail "time stamp in $gz"
done
# The changelog names the package's own version.
zcat "$tmp/usr/share/doc/cubenet/changelog.Debian.gz" | head -1 |
  grep -qF "cubenet ($(field Version)) " || fail "changelog version"
# The manual page renders without a warning.
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
  "$tmp/usr/share/man/man1/cubenet.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "manual page: $warnings"
# Paths named in the installed files are those of the package's prefix.
zcat "$tmp/usr/share/man/man1/cubenet.1.gz" | grep -q '^\.IR /usr/share/doc/cubenet/ \.$' ||
  fail "manual page names another documentation directory"
echo "package contents as expected"
