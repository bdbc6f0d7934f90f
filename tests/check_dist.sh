#!/usr/bin/env bash
# The release zip is reproducible: the tree copied to two folders of different depth and
# built twice gives the same bytes; the zip holds what a user needs and the binaries carry no
# time stamp.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy() {
  mkdir -p "$1"
  (cd "$src" && git ls-files --cached --others --exclude-standard -z 2>/dev/null ||
    find . -path ./build -prune -o -path ./.git -prune -o -type f -print0) |
    (cd "$src" && xargs -0 cp --parents -t "$1")
}
copy "$work/a/src"
copy "$work/b/deeper/folder/src"
for d in a b/deeper/folder; do
  KELO_SKIP_SETUP=1 "$work/$d/src/scripts/dist" "$work/$d/out" >/dev/null
done
zip_a=$(ls "$work"/a/out/Kelo64-*-win64.zip)
zip_b=$(ls "$work"/b/deeper/folder/out/Kelo64-*-win64.zip)
cmp "$zip_a" "$zip_b" || { echo "dist: two builds of the same tree differ"; exit 1; }
(cd "$work/a/out" && sha256sum -c --quiet SHA256SUMS)

version=$(sed -n 's/^#define KELO_VERSION_TEXT "\(.*\)"$/\1/p' "$src/common/version_number.h")
want="InitFlag.ini InitWnd.ini KHookW64.dll KSetDlg64.exe Kelo64.exe README.txt sndctl64.dll"
got=$(unzip -Z1 "$zip_a" | sed "s|^Kelo64-$version-win64/||" | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$want" ] || { echo "dist: zip holds '$got', want '$want'"; exit 1; }
unzip -q "$zip_a" -d "$work/unpacked"
readme="$work/unpacked/Kelo64-$version-win64/README.txt"
grep -q "Get-FileHash Kelo64-$version-win64.zip" "$readme" ||
  { echo "dist: README.txt does not name the zip it came in"; exit 1; }
! grep -q '@' "$readme" || { echo "dist: README.txt keeps a placeholder: $(grep '@' "$readme")"; exit 1; }
grep -q " Kelo64-$version-win64.zip\$" "$work/a/out/SHA256SUMS" ||
  { echo "dist: SHA256SUMS beside the zip does not name it"; exit 1; }
for f in "$work/unpacked/Kelo64-$version-win64"/*.exe "$work/unpacked/Kelo64-$version-win64"/*.dll; do
  stamp=$(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^Time\/Date\s*//p' | head -n1)
  case $stamp in
    Thu\ Jan\ \ 1\ 00:00:00\ 1970 | 00000000*) ;;
    *) echo "dist: $(basename "$f") carries the time stamp '$stamp'"; exit 1 ;;
  esac
done
echo "dist: reproducible, $(stat -c %s "$zip_a") bytes"
