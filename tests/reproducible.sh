#!/usr/bin/env bash
# Builds the programs and their packages twice, each time in a clean folder
# of its own, and compares them: one commit must give the same bytes. The
# Windows programs and zip are compared too where MinGW-w64 is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {
  local folder=$1 generators=$2
  shift 2
  cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$folder" --parallel >/dev/null
  cpack --config "$folder/CPackConfig.cmake" -G "$generators" -B "$folder/packages" >/dev/null 2>&1
}

compare() {
  local first=$1 second=$2
  shift 2
  local file status=0
  for file in "$@"; do
    if cmp -s "$first/$file" "$second/$file"; then
      echo "same bytes: $file"
    else
      echo "DIFFERENT: $file" >&2
      status=1
    fi
  done
  return $status
}

files() {
  (cd "$1" && ls packages/*.tar.gz packages/*.deb packages/*.zip */*.exe 2>/dev/null || true) |
    grep -v '^_CPack' || true
}

generators="TGZ"
command -v dpkg-shlibdeps >/dev/null && generators="TGZ;DEB"
build "$work/one" "$generators"
build "$work/two" "$generators"
status=0
programs=$(for cases in tests/cli/*.cases; do tool=$(basename "$cases" .cases); echo "$tool/$tool"; done)
compare "$work/one" "$work/two" $(files "$work/one") $programs || status=1

if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  build "$work/windows-one" ZIP --toolchain "$PWD/cmake/mingw-w64.cmake"
  build "$work/windows-two" ZIP --toolchain "$PWD/cmake/mingw-w64.cmake"
  compare "$work/windows-one" "$work/windows-two" $(files "$work/windows-one") || status=1
fi
exit $status
