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
export WINEDEBUG=-all
# A wine prefix of the run's own, so that nothing of the user's is touched.
export WINEPREFIX=${WINEPREFIX:-$PWD/build-windows/wineprefix}
mkdir -p build-windows
"$wine" cmd /c exit >/dev/null 2>&1 || true
# As root, an unreadable input would be tried as another user, and wine's
# prefix belongs to root.
exec tests/cross.sh windows .exe --keep-user -- "$wine"
