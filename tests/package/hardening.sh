#!/usr/bin/env bash
# The program against Debian's hardening-check, as built here or as packaged:
#   hardening.sh COMPILER BINARY        the program of a build
#   hardening.sh COMPILER --deb DIR     the program in DIR's cubenet_*.deb, and
#                                       the unstripped one of the package's build
# hardening-check must find a position-independent executable, the stack
# protector, FORTIFY's checked functions, read-only relocations and immediate
# binding; and GCC's record of its flags in the debug information must show
# every compilation unit built with the stack protector, stack clash
# protection and (on x86-64) control-flow protection.
set -euo pipefail
compiler=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "$2" = --deb ]; then
  deb=$(ls "$3"/cubenet_*.deb)
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  dpkg-deb -x "$deb" "$tmp"
  bin=$tmp/usr/bin/cubenet
  unstripped=$3/cubenet
else
  bin=$2
  unstripped=$2
fi

report=$(hardening-check "$bin" || true)
echo "$report"
for feature in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
  "Read-only relocations" "Immediate binding"; do
  grep -q "^ $feature: yes" <<<"$report" || fail "$(grep "^ $feature:" <<<"$report")"
done
# Stack clash protection is code only in a function whose frame is larger
# than a page, or sized at run time; the program has none, and
# hardening-check finds nothing to say yes to. The flag is checked below.
grep -Eq "^ Stack clash protection: (yes|unknown, no -fstack-clash-protection instructions found)" \
  <<<"$report" || fail "$(grep "^ Stack clash protection:" <<<"$report")"
# The linker marks a program as protected by control-flow protection only
# when every object it links is marked. Where the C library's start files
# are not (Debian 12's: Scrt1.o, crti.o, crtn.o), no program linked with them
# is, Debian's own neither; the program's own objects are (below).
if ! grep -q "^ Control flow integrity: yes" <<<"$report"; then
  unmarked=""
  for start in Scrt1.o crti.o crtn.o; do
    readelf -n "$("$compiler" -print-file-name=$start)" | grep -q "x86 feature: IBT, SHSTK" ||
      unmarked+=" $start"
  done
  [ -n "$unmarked" ] || fail "no control-flow protection, though the C library's start files have it"
  echo "Control flow integrity: not marked, as the C library's start files are not:$unmarked"
fi

flags=(-fstack-protector-strong -fstack-clash-protection)
[ "$(uname -m)" = x86_64 ] && flags+=(-fcf-protection)
producers=$(objdump --dwarf=info "$unstripped" | sed -n 's/.*DW_AT_producer.*: \(GNU C.*\)$/\1/p' |
  sort -u)
[ -n "$producers" ] || fail "$unstripped has no debug information that names its flags"
while read -r producer; do
  for flag in "${flags[@]}"; do
    [[ " $producer " =~ \ $flag[=\ ] ]] || fail "a part of the program is built without $flag: $producer"
  done
done <<<"$producers"
echo "every part of $(basename "$unstripped") built with ${flags[*]}"
