#!/usr/bin/env bash
# vcard_memory.sh BUILD_DIR: vcardroll holds one contact at a time, and of
# the others only their UIDs, some 24 bytes a card. Under an address-space
# limit (ulimit -v) it converts 150,000 contacts in 16 MB, and one contact
# whose note runs over 16 MB of lines in 8 MB and four times the note.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'GENERATE'
import sys
with open(sys.argv[1] + "/many.cdf", "wb") as out:
    for i in range(150000):
        out.write(b'D,"%d","Name %d","first line\r\nsecond line"\r\n' % (i, i))
with open(sys.argv[1] + "/long.cdf", "wb") as out:
    out.write(b'D,"x","Long Note","start\r\n')
    line = b"a" * 72 + b"\r\n"
    out.write(line * (16 * 1024 * 1024 // len(line)))
    out.write(b'its end"\r\n')
GENERATE
convert() { # LIMIT_KB INPUT CARDS SMALLEST_OUTPUT
  local status=0
  (ulimit -v "$1" && exec "$build/vcardroll/vcardroll" --name 2 --note last "$work/$2") \
    >"$work/out.vcf" 2>"$work/err" || status=$?
  local cards size
  cards=$(grep -c '^BEGIN:VCARD' "$work/out.vcf" || true)
  size=$(wc -c <"$work/out.vcf")
  if [ "$status" -ne 0 ] || [ "$cards" -ne "$3" ] || [ "$size" -lt "$4" ]; then
    echo "vcard_memory: $2 in $1 KB: status $status, $cards cards, $size bytes: $(head -c 200 "$work/err")"
    exit 1
  fi
}
convert 16384 many.cdf 150000 0
convert $((8192 + 4 * 16384)) long.cdf 1 16777216
echo "vcard_memory: 150,000 cards in a 16 MB address space, a 16 MB note in 72 MB"
