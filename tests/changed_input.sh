#!/usr/bin/env bash
# changed_input.sh BUILD_DIR SHIM: vcardroll reads a file that changes
# between its two readings (the shim appends a data line as it rewinds)
# and ends with its message and status 1, writing no card.
set -euo pipefail
build=$1
shim=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'D,"1","Anna",""\r\nD,"2","Bernd",""\r\n' >"$work/in.cdf"
status=0
LD_PRELOAD=$shim "$build/vcardroll/vcardroll" --name 2 "$work/in.cdf" >"$work/out" 2>"$work/err" || status=$?
want="vcardroll: $work/in.cdf: changed while it was read"
if [ "$status" -ne 1 ] || [ -s "$work/out" ] || [ "$(cat "$work/err")" != "$want" ]; then
  echo "changed_input: status $status, $(wc -c <"$work/out") bytes out, stderr: $(cat "$work/err")"
  exit 1
fi
# The shim changed the file indeed.
grep -q Changed "$work/in.cdf"
echo "changed_input: a file changed between the readings ends the run, no card written"
