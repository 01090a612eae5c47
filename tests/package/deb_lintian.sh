#!/usr/bin/env bash
# Runs lintian on the Debian package, showing every tag down to the pedantic
# ones; fails on an error or a warning: deb_lintian.sh DEB_DIR
set -euo pipefail
deb=$(ls "$1"/cubenet_*.deb)
lintian --version
status=0
out=$(lintian --display-info --pedantic --fail-on error,warning "$deb" 2>&1) || status=$?
grep -v "^running with root privileges is not recommended!$" <<<"$out" || true
[ "$status" -eq 0 ] || { echo "FAIL: lintian exited with $status" >&2; exit 1; }
echo "lintian: no errors, no warnings"
