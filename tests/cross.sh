#!/usr/bin/env bash
# cross.sh PRESET SUFFIX [RUNNER-OPTIONS] -- WRAPPER...: builds the programs of
# a cross-building preset and runs every end-to-end case table against them
# under WRAPPER (an emulator); they must write the same bytes as natively.
# The tables name the programs: tests/cli/NAME.cases tests build-PRESET/NAME/NAMESUFFIX.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
suffix=$2
shift 2
options=()
while [ "$1" != -- ]; do
  options+=("$1")
  shift
done
shift
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" >/dev/null

status=0
pids=()
tools=()
for cases in tests/cli/*.cases; do
  tool=$(basename "$cases" .cases)
  tools+=("$tool")
  python3 tests/cli/run_cases.py "${options[@]}" --wrapper "$*" "build-$preset/$tool/$tool$suffix" \
    "$cases" >"build-$preset/$tool.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
for tool in "${tools[@]}"; do
  echo "$tool$suffix ($preset): $(tail -n 1 "build-$preset/$tool.log")"
  grep -A4 '^FAIL' "build-$preset/$tool.log" || true
done
exit $status
