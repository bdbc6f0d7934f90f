#!/bin/sh
# The volume DLL imports only DLLs that ship with Windows and exports exactly the names of its
# .def file, undecorated.
#   check_exports.sh OBJDUMP DLL DEF
set -eu
objdump=$1 dll=$2 def=$3
dump=$("$objdump" -p "$dll")
status=0
allowed="kernel32.dll user32.dll ole32.dll shell32.dll msvcrt.dll advapi32.dll oleaut32.dll"
for name in $(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
  case " $allowed " in
    *" $name "*) ;;
    *) echo "imports $name, which is not part of Windows"; status=1 ;;
  esac
done
want=$(sed -n '/^EXPORTS/,$p' "$def" | sed '1d; s/^[[:space:]]*//; s/[[:space:]].*//; /^$/d' | sort)
got=$(printf '%s\n' "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)
if [ "$want" != "$got" ]; then
  echo "exports differ from $def:"
  printf '%s\n' "$want" >"${TMPDIR:-/tmp}/sndctl64.want.$$"
  printf '%s\n' "$got" | diff "${TMPDIR:-/tmp}/sndctl64.want.$$" - || true
  rm -f "${TMPDIR:-/tmp}/sndctl64.want.$$"
  status=1
fi
[ $status -eq 0 ] && echo "sndctl64: $(printf '%s\n' "$got" | wc -l) exports, imports: $(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
exit $status
