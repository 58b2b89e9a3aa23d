#!/usr/bin/env bash
# older_x86.sh BUILD_DIR: runs the case tables and vcardroll's unit tests
# on an x86-64 processor without AVX2 (qemu's Nehalem), so that the paths
# that such machines, Windows and ARM take run here too.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
if ! command -v qemu-x86_64-static >/dev/null; then
  echo "older_x86.sh: needs qemu-user-static (Debian: apt-get install qemu-user-static)" >&2
  exit 1
fi
cpu="qemu-x86_64-static -cpu Nehalem"
for tool in mailroll dialroll cardroll vcardroll; do
  python3 tests/cli/run_cases.py --wrapper "$cpu" "$build/$tool/$tool" "tests/cli/$tool.cases"
done
$cpu "$build/vcardroll/vcardroll_tests" --gtest_brief=1
