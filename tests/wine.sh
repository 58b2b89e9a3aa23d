#!/usr/bin/env bash
# Cross-builds the Windows programs and runs the end-to-end cases against the
# .exe files under wine; they must write the same bytes as on Linux.
set -euo pipefail
cd "$(dirname "$0")/.."
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=$(dpkg -L wine64 2>/dev/null | grep -m1 '/wine64$' || true)
if [ -z "$wine" ] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "wine.sh: needs wine64 and g++-mingw-w64-x86-64 (Debian: apt-get install wine64 g++-mingw-w64-x86-64)" >&2
  exit 1
fi
cmake --preset windows >/dev/null
cmake --build --preset windows
export WINEDEBUG=-all
# A wine prefix of the run's own, so that nothing of the user's is touched.
export WINEPREFIX=${WINEPREFIX:-$PWD/build-windows/wineprefix}
"$wine" cmd /c exit >/dev/null 2>&1 || true

status=0
pids=()
for tool in mailroll dialroll cardroll; do
  python3 tests/cli/run_cases.py --keep-user --wrapper "$wine" "build-windows/$tool/$tool.exe" \
    "tests/cli/$tool.cases" > "build-windows/$tool.wine.log" 2>&1 &
  pids+=($!)
done
for i in 0 1 2; do
  wait "${pids[$i]}" || status=1
done
for tool in mailroll dialroll cardroll; do
  echo "$tool.exe under wine: $(tail -n 1 "build-windows/$tool.wine.log")"
  grep -A4 '^FAIL' "build-windows/$tool.wine.log" || true
done
exit $status
