#!/usr/bin/env bash
# Cross-builds the Windows programs and their tests, and runs every test,
# unit and end-to-end, under wine: the programs must write the same bytes
# as on Linux.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v wine64 >/dev/null && [ ! -x /usr/lib/wine/wine64 ] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "wine.sh: needs wine64 and g++-mingw-w64-x86-64 (Debian: apt-get install wine64 g++-mingw-w64-x86-64)" >&2
  exit 1
fi
exec cmake --workflow --preset windows
