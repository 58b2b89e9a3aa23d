#!/usr/bin/env bash
# install_test.sh BUILD_DIR EXAMPLE: makes the .tar.gz and the .deb of the
# build, installs the tarball into a temporary prefix and has each installed
# program (one for each case table in tests/cli) list the fields of the
# example; the output must match the build's own program's.
set -euo pipefail
build=$1
example=$2
tables=$(dirname "$0")/cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

generators="TGZ"
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null && generators="TGZ;DEB"
cpack --config "$build/CPackConfig.cmake" -G "$generators" -B "$work/packages" >/dev/null 2>&1
tarball=$(ls "$work"/packages/*.tar.gz)
mkdir "$work/prefix"
tar -xzf "$tarball" -C "$work/prefix" --strip-components=1
[ -d "$work/prefix/share/doc/cdf-tools/examples" ]

deb_contents=""
[[ $generators != *DEB* ]] || deb_contents=$(dpkg-deb --contents "$work"/packages/*.deb)
for cases in "$tables"/*.cases; do
  tool=$(basename "$cases" .cases)
  "$work/prefix/bin/$tool" --fields "$example" >"$work/installed.out"
  "$build/$tool/$tool" --fields "$example" >"$work/built.out"
  [ -s "$work/installed.out" ] && cmp "$work/installed.out" "$work/built.out"
  [ -f "$work/prefix/share/man/man1/$tool.1.gz" ]
  if [ -n "$deb_contents" ]; then
    for path in "usr/bin/$tool" "usr/share/man/man1/$tool.1.gz"; do
      grep -q "$path" <<<"$deb_contents" || { echo "the .deb lacks $path" >&2; exit 1; }
    done
  fi
done
if [ -n "$deb_contents" ]; then
  for path in usr/share/doc/cdf-tools/copyright usr/share/doc/cdf-tools/changelog.gz; do
    grep -q "$path" <<<"$deb_contents" || { echo "the .deb lacks $path" >&2; exit 1; }
  done
fi
echo "installed from $(basename "$tarball"): all programs run"
