#!/usr/bin/env bash
# Checks the four deliverables as a user receives them: each imports only DLLs that ship with
# Windows (everything else is linked in), and the hook DLL, which runs inside other people's
# programs, carries no static constructors, no exception machinery, no RTTI and no test-only
# exports.
set -uo pipefail
bin=$1
status=0
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|imm32|winmm|shlwapi|uuid|version|msvcrt|psapi|dwmapi|uxtheme)\.dll$'
for f in Kelo64.exe KHookW64.dll sndctl64.dll KSetDlg64.exe; do
  [ -f "$bin/$f" ] || { echo "missing $f"; status=1; continue; }
  while read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
      echo "$f imports $dll, which does not ship with Windows"
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$bin/$f" | sed -n 's/^\s*DLL Name: //p')
done
bad=$(x86_64-w64-mingw32-nm "$bin/KHookW64.dll" | grep -E '_GLOBAL__sub_I_|__cxa_throw|__cxa_begin_catch|_Unwind_RaiseException|_ZTI' | head)
if [ -n "$bad" ]; then
  echo "KHookW64.dll carries static constructors, exceptions or RTTI:"
  echo "$bad"
  status=1
fi
if x86_64-w64-mingw32-objdump -p "$bin/KHookW64.dll" | grep 'KeloTest' >/dev/null; then
  echo "KHookW64.dll exports a test-only function"
  status=1
fi
[ $status -eq 0 ] && echo "deliverables: imports and hook DLL checks passed"
exit $status
