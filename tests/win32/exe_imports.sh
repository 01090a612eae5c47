#!/usr/bin/env bash
# cubenet.exe as users get it: a Windows GUI program that imports only
# Windows' own DLLs (static C++ runtime and winpthreads), with its icon,
# manifest and version information among its resources.
#   exe_imports.sh CUBENET.EXE OBJDUMP
set -euo pipefail
exe=$1
objdump=$2
headers=$("$objdump" -p "$exe")
fail() {
  echo "$exe: $*" >&2
  exit 1
}
# What 64-bit Windows 7 has in System32 and the program may use.
allowed="kernel32.dll user32.dll gdi32.dll msvcrt.dll"
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]' | sort -u)
[ -n "$dlls" ] || fail "no imports found"
for dll in $dlls; do
  [[ " $allowed " == *" $dll "* ]] || fail "imports $dll, which is not one of Windows' own ($allowed)"
done
for dll in kernel32.dll user32.dll gdi32.dll; do
  grep -qx "$dll" <<<"$dlls" || fail "does not import $dll"
done
grep -Eq '^Subsystem[[:space:]]+0+2[[:space:]]+\(Windows GUI\)' <<<"$headers" ||
  fail "is not a Windows GUI program (a console would open beside the window)"
# Resource types in the .rsrc directory: 3 icon images, 14 (0xe) the icon
# group, 16 (0x10) the version, 24 (0x18) the manifest.
types=$(sed -n 's/^0[0-9a-f]\{2\}   Entry: ID: 0x\([0-9a-f]*\),.*/\1/p' <<<"$headers" | sort -u | tr '\n' ' ')
for type in 000003 00000e 000010 000018; do
  [[ " $types" == *" $type "* ]] || fail "has no resource of type 0x$type (types: $types)"
done
echo "imports: $(tr '\n' ' ' <<<"$dlls")"
