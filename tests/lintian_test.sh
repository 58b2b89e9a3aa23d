#!/usr/bin/env bash
# lintian_test.sh BUILD_DIR: makes the .deb of the build and runs lintian on
# it at --pedantic; any error or warning fails. Its version must sort above
# the first release's, 2.0, so that apt upgrades an installed 2.0 to it.
# Exits 77 (skipped) where lintian or the Debian packaging tools are missing.
set -euo pipefail
build=$1
for tool in lintian dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "lintian_test: $tool is missing; skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >/dev/null
deb=$(ls "$work"/*.deb)
dpkg-deb --info "$deb" | grep -E '^ (Version|Depends|Maintainer):'
version=$(dpkg-deb --field "$deb" Version)
dpkg --compare-versions "$version" gt 2.0 || { echo "lintian_test: version $version doesn't sort above 2.0" >&2; exit 1; }
# lintian refuses to run as root without this.
lintian --pedantic --display-info --allow-root --fail-on error,warning "$deb"
