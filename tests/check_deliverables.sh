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
# The loader takes an imported DLL from the program's folder first unless the system counts it
# among its known DLLs, so a copy planted beside a program would run in it. Only known DLLs are
# imported, common controls through the side-by-side assembly a manifest names; everything
# else is loaded at run time by its full path.
known_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|imm32|shlwapi|msvcrt|psapi)\.dll$'
for f in Kelo64.exe KHookW64.dll sndctl64.dll KSetDlg64.exe; do
  [ -f "$bin/$f" ] || continue
  while read -r dll; do
    low=$(echo "$dll" | tr 'A-Z' 'a-z')
    if [ "$low" = comctl32.dll ]; then
      if ! strings -a "$bin/$f" | tr -s ' \n' ' ' |
        grep -q 'name="Microsoft.Windows.Common-Controls" version="6\.'; then
        echo "$f imports $dll without a manifest naming common controls 6"
        status=1
      fi
    elif ! echo "$low" | grep -Eq "$known_dlls"; then
      echo "$f imports $dll, which the loader would look for in the program's folder first"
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
# The hook DLL links no C runtime: only DLLs of the system itself, no msvcrt or UCRT.
hook_dlls='^(kernel32|user32|gdi32|advapi32|shell32)\.dll$'
while read -r dll; do
  if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$hook_dlls"; then
    echo "KHookW64.dll imports $dll; the hook DLL links no C runtime"
    status=1
  fi
done < <(x86_64-w64-mingw32-objdump -p "$bin/KHookW64.dll" | sed -n 's/^\s*DLL Name: //p')

# It is mapped into every program of the desktop, so its size is bounded: what it holds with
# every capability built, the watchdog's in-place reinstall and its record of the hooks' own
# wheel turns included (the aim is 64 KiB). Its sections start at page-aligned file offsets, so
# that Wine maps them shared instead of copying them into each process; the file is padded to
# whole pages for that. Both are bounded: what it carries (the headers and each section's bytes
# rounded to 512, as the default file alignment would lay them out: 82,944 with 512 to spare),
# and the stripped file (26 pages, and one to spare: a section that crosses a page boundary
# adds one). It has no initialized writable data: such a section costs a page of the file and,
# once written, a private page in every process; what it writes starts zeroed or is set when it
# attaches.
# What each process pays privately is printed: the pages of its writable sections (the shared
# block excepted) and the pages its relocations touch when it cannot load at its preferred base.
max_bytes=83456
max_file_bytes=110592
stripped=$(mktemp)
x86_64-w64-mingw32-strip -o "$stripped" "$bin/KHookW64.dll"
file_bytes=$(stat -c %s "$stripped")
rm -f "$stripped"
bytes=1024
while read -r size; do
  bytes=$((bytes + (16#$size + 511) / 512 * 512))
done < <(x86_64-w64-mingw32-objdump -h "$bin/KHookW64.dll" | sed -n '/^ *[0-9][0-9]* \./{N;s/\n/ /;p}' |
  awk '/CONTENTS/ && $2 !~ /^\.debug/ { print $3 }')
echo "KHookW64.dll: $bytes bytes of headers and sections (at most $max_bytes), $file_bytes bytes stripped with page-aligned sections (at most $max_file_bytes)"
if [ "$bytes" -gt "$max_bytes" ]; then
  echo "KHookW64.dll carries $bytes bytes, above $max_bytes"
  status=1
fi
if [ "$file_bytes" -gt "$max_file_bytes" ]; then
  echo "KHookW64.dll stripped is $file_bytes bytes, above $max_file_bytes"
  status=1
fi
if x86_64-w64-mingw32-objdump -h "$bin/KHookW64.dll" | grep -Eq '^ *[0-9]+ \.data '; then
  echo "KHookW64.dll has an initialized writable data section"
  status=1
fi
alignment=$(x86_64-w64-mingw32-objdump -p "$bin/KHookW64.dll" | sed -n 's/^FileAlignment[[:space:]]*//p')
if [ "$((16#$alignment))" -ne 4096 ]; then
  echo "KHookW64.dll: sections not at page-aligned file offsets; Wine copies them into every process"
  status=1
fi
pages=0
writable=""
while read -r _ name size _ && read -r flags; do
  case $flags in
    *READONLY* | *SHARED* | *CODE*) ;;
    *ALLOC*) pages=$((pages + (16#$size + 4095) / 4096)) writable="$writable $name" ;;
  esac
done < <(x86_64-w64-mingw32-objdump -h "$bin/KHookW64.dll" | sed -n '/^ *[0-9][0-9]* \./{N;s/\n/ /;p}' |
  awk '{ printf "%s %s %s x\n", $1, $2, $3; $1 = $2 = $3 = $4 = $5 = $6 = $7 = ""; print }')
echo "KHookW64.dll: $pages private pages of writable sections ($writable )"
x86_64-w64-mingw32-objdump -p "$bin/KHookW64.dll" | awk '
  /^Virtual Address: .*Number of fixups/ { blocks++; fixups += $NF }
  END { printf "KHookW64.dll: relocations touch %d pages (%d fixups) when it cannot load at its base\n", blocks, fixups }'

[ $status -eq 0 ] && echo "deliverables: imports and hook DLL checks passed"
exit $status
