#!/usr/bin/env bash
# Builds the programs and their packages twice, from two copies of the
# sources in different paths, under the umasks 022 and 002, each in a clean
# folder of its own, and compares them: one commit must give the same
# bytes. The Windows programs and zip are compared too where MinGW-w64 is
# installed.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The copies have no git: the commit's time comes with them.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

# build UMASK COPY GENERATORS [CMAKE-OPTIONS...]: copies the sources to
# COPY/source and builds them in COPY/build under UMASK.
build() {
  local mask=$1 copy=$2 generators=$3
  shift 3
  (
    umask "$mask"
    mkdir -p "$copy/source"
    git ls-files -z | xargs -0 cp --parents -t "$copy/source"
    cmake -S "$copy/source" -B "$copy/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
    cmake --build "$copy/build" --parallel >/dev/null
    cpack --config "$copy/build/CPackConfig.cmake" -G "$generators" -B "$copy/build/packages" >/dev/null 2>&1
  )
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
build 022 "$work/one" "$generators"
build 002 "$work/the-second-copy" "$generators"
status=0
programs=$(for cases in tests/cli/*.cases; do tool=$(basename "$cases" .cases); echo "$tool/$tool"; done)
compare "$work/one/build" "$work/the-second-copy/build" $(files "$work/one/build") $programs || status=1
if command -v lintian >/dev/null; then
  for copy in one the-second-copy; do
    lintian --pedantic --allow-root --fail-on error,warning "$work/$copy"/build/packages/*.deb || status=1
  done
fi

if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  toolchain=(--toolchain "$PWD/cmake/mingw-w64.cmake")
  build 022 "$work/windows-one" ZIP "${toolchain[@]}"
  build 002 "$work/windows-the-second-copy" ZIP "${toolchain[@]}"
  compare "$work/windows-one/build" "$work/windows-the-second-copy/build" $(files "$work/windows-one/build") || status=1
fi
exit $status
