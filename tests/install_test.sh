#!/usr/bin/env bash
# install_test.sh BUILD_DIR EXAMPLE: makes the .tar.gz and the .deb of the
# build, installs the tarball into a temporary prefix and runs each installed
# program on the example; the output must match the build's own programs.
set -euo pipefail
build=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

generators="TGZ"
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null && generators="TGZ;DEB"
cpack --config "$build/CPackConfig.cmake" -G "$generators" -B "$work/packages" >/dev/null
tarball=$(ls "$work"/packages/*.tar.gz)
mkdir "$work/prefix"
tar -xzf "$tarball" -C "$work/prefix" --strip-components=1

check() {
  local tool=$1
  shift
  "$work/prefix/bin/$tool" "$example" "$@" >"$work/installed.out" 2>/dev/null
  "$build/$tool/$tool" "$example" "$@" >"$work/built.out" 2>/dev/null
  [ -s "$work/installed.out" ] && cmp "$work/installed.out" "$work/built.out"
  [ -f "$work/prefix/share/man/man1/$tool.1.gz" ]
}
check mailroll 2 6 3 0 ""
check dialroll 2 3 4 5
check cardroll +p 2 3 4 6

if [[ $generators == *DEB* ]]; then
  deb=$(ls "$work"/packages/*.deb)
  contents=$(dpkg-deb --contents "$deb")
  for path in usr/bin/mailroll usr/bin/dialroll usr/bin/cardroll usr/share/man/man1/mailroll.1.gz \
    usr/share/doc/cdf-tools/copyright usr/share/doc/cdf-tools/examples/notes.cdf; do
    grep -q "$path" <<<"$contents" || { echo "$deb lacks $path" >&2; exit 1; }
  done
fi
echo "installed from $(basename "$tarball"): all programs run"
