#!/usr/bin/env bash
# Cross-builds the 64-bit ARM programs, which classify with the NEON and
# the plain kernel and where char is unsigned, and their tests, and runs
# every test, unit and end-to-end, under qemu-aarch64-static: the programs
# must write the same bytes as on x86-64.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v qemu-aarch64-static >/dev/null || ! command -v aarch64-linux-gnu-g++ >/dev/null; then
  echo "qemu.sh: needs qemu-user-static and g++-aarch64-linux-gnu (Debian: apt-get install qemu-user-static g++-aarch64-linux-gnu)" >&2
  exit 1
fi
exec cmake --workflow --preset aarch64
