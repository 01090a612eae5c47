#!/usr/bin/env bash
# cubenet.exe as users get it: a Windows GUI program that imports only
# Windows' own DLLs (static C++ runtime and winpthreads). Its resources are
# read back by files_check.py.
#   exe_imports.sh CUBENET.EXE OBJDUMP
set -euo pipefail
exe=$1
objdump=$2
headers=$("$objdump" -p "$exe")
fail() {
  echo "$exe: $*" >&2
  exit 1
}
# What 64-bit Windows 7 has in System32 and the program may use (advapi32
# for the random numbers with which libssp seeds the stack protector).
allowed="kernel32.dll user32.dll gdi32.dll msvcrt.dll advapi32.dll"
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
echo "imports: $(tr '\n' ' ' <<<"$dlls")"
