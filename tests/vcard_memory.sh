#!/usr/bin/env bash
# vcard_memory.sh BUILD_DIR: vcardroll converts, under an address-space
# limit (ulimit -v) of 8 MB, an export that a program holding its contacts,
# its notes or its UIDs in memory would outgrow: 150,000 contacts with a
# continuation line each, and one whose note runs over 64 MB of lines. Its
# memory is bounded by its longest line, whatever the size of a note or of
# the input.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/in.cdf" <<'GENERATE'
import sys
with open(sys.argv[1], "wb") as out:
    for i in range(150000):
        out.write(b'D,"%d","Name %d","first line\r\nsecond line"\r\n' % (i, i))
    out.write(b'D,"x","Long Note","start\r\n')
    line = b"a" * 72 + b"\r\n"
    out.write(line * (64 * 1024 * 1024 // len(line)))
    out.write(b'its end"\r\n')
GENERATE
status=0
(ulimit -v 8192 && exec "$build/vcardroll/vcardroll" --name 2 --note last "$work/in.cdf") \
  >"$work/out.vcf" 2>"$work/err" || status=$?
cards=$(grep -c '^BEGIN:VCARD' "$work/out.vcf" || true)
size=$(wc -c <"$work/out.vcf")
if [ "$status" -ne 0 ] || [ "$cards" -ne 150001 ] || [ "$size" -lt 67108864 ]; then
  echo "vcard_memory: status $status, $cards cards, $size bytes: $(head -c 200 "$work/err")"
  exit 1
fi
echo "vcard_memory: 150001 cards and a 64 MB note in an 8 MB address space"
