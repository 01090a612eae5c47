#!/usr/bin/env bash
# cubenet.exe's hardening: address space layout randomisation with 64-bit
# addresses (DYNAMIC_BASE, HIGH_ENTROPY_VA) and the relocations it needs
# (.reloc), data execution prevention (NX_COMPAT); the stack protector
# (libssp's guard and its check, read by the program's functions) and
# FORTIFY's checked functions, linked in.
#   exe_hardening.sh CUBENET.EXE OBJDUMP   (of a build that keeps its symbols)
set -euo pipefail
exe=$1
objdump=$2
fail() {
  echo "$exe: $*" >&2
  exit 1
}
headers=$("$objdump" -p "$exe")
characteristics=$(sed -n 's/^DllCharacteristics[[:space:]]*\([0-9a-fA-F]*\)$/\1/p' <<<"$headers")
[ -n "$characteristics" ] || fail "no DllCharacteristics in the PE header"
# The flags of the PE optional header's DllCharacteristics.
for flag in HIGH_ENTROPY_VA:0x20 DYNAMIC_BASE:0x40 NX_COMPAT:0x100; do
  (((0x$characteristics & ${flag#*:}) != 0)) || fail "${flag%:*} is not set (0x$characteristics)"
done
"$objdump" -h "$exe" | grep -Eq '^ +[0-9]+ \.reloc ' ||
  fail "has no .reloc section: Windows cannot move it"
symbols=$("$objdump" -t "$exe" | awk '{print $NF}' | sort -u)
for symbol in __stack_chk_guard __stack_chk_fail; do
  grep -qx "$symbol" <<<"$symbols" || fail "has no $symbol: built without the stack protector"
done
grep -Eqx '__[a-z]+_chk' <<<"$symbols" ||
  fail "has no checked function of FORTIFY (__memcpy_chk...): built without _FORTIFY_SOURCE"
guarded=$("$objdump" -d "$exe" | grep -c 'refptr\.__stack_chk_guard' || true)
[ "$guarded" -gt 0 ] || fail "no function reads the stack protector's guard"
echo "DllCharacteristics 0x$characteristics, .reloc; the stack protector's guard read in $guarded places; $(grep -Ex '__[a-z]+_chk' <<<"$symbols" | tr '\n' ' ')"
