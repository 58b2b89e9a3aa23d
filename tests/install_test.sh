#!/usr/bin/env bash
# install_test.sh BUILD_DIR EXAMPLE: installs the build into a prefix of its
# own, makes the .tar.gz and the .deb, and checks what each holds: every
# installed program (one for each case table in tests/cli) lists the fields
# of the example as the build's own does, Debian's own files are in the .deb
# alone; then uninstalls the prefix, which must be left empty, while a file
# of the same name outside it stays, and the files and folders that the
# install didn't make stay too.
set -euo pipefail
build=$(cd "$1" && pwd)
example=$2
source=$(cd "$(dirname "$0")/.." && pwd)
tables=$source/tests/cli
work=$(mktemp -d)
# The build remembers where it was installed last; the test leaves that as
# it found it.
record=$build/installed_prefix.txt
[ ! -f "$record" ] || cp "$record" "$work/record"
restore() {
  if [ -f "$work/record" ]; then cp "$work/record" "$record"; else rm -f "$record"; fi
  rm -rf "$work"
}
trap restore EXIT

prefix=$work/prefix
mkdir "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
docs=$prefix/share/doc/cdf-tools
[ -f "$docs/README.md" ] && [ -d "$docs/examples" ] && [ -f "$docs/install_manifest.txt" ]
for debian_only in copyright changelog.gz README.md.gz; do
  [ ! -e "$docs/$debian_only" ] || { echo "an install holds $debian_only, which only the .deb should" >&2; exit 1; }
done

generators="TGZ"
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null && generators="TGZ;DEB"
cpack --config "$build/CPackConfig.cmake" -G "$generators" -B "$work/packages" >/dev/null 2>&1
unpacked=$work/unpacked
mkdir "$unpacked"
tar -xzf "$work"/packages/*.tar.gz -C "$unpacked" --strip-components=1
cmp "$unpacked/share/doc/cdf-tools/README.md" "$source/README.md"
[ ! -e "$unpacked/share/doc/cdf-tools/install_manifest.txt" ]

deb_contents=""
[[ $generators != *DEB* ]] || deb_contents=$(dpkg-deb --contents "$work"/packages/*.deb)
for cases in "$tables"/*.cases; do
  tool=$(basename "$cases" .cases)
  "$build/$tool/$tool" --fields "$example" >"$work/built.out"
  for root in "$prefix" "$unpacked"; do
    "$root/bin/$tool" --fields "$example" >"$work/installed.out"
    [ -s "$work/installed.out" ] && cmp "$work/installed.out" "$work/built.out"
    [ -f "$root/share/man/man1/$tool.1.gz" ]
  done
  if [ -n "$deb_contents" ]; then
    for path in "usr/bin/$tool" "usr/share/man/man1/$tool.1.gz"; do
      grep -q "$path" <<<"$deb_contents" || { echo "the .deb lacks $path" >&2; exit 1; }
    done
  fi
done
if [ -n "$deb_contents" ]; then
  for path in copyright changelog.gz README.md.gz; do
    grep -q "usr/share/doc/cdf-tools/$path" <<<"$deb_contents" || { echo "the .deb lacks $path" >&2; exit 1; }
  done
  ! grep -qE 'README.md$|install_manifest' <<<"$deb_contents" || { echo "the .deb holds what it shouldn't" >&2; exit 1; }
fi

# A file of the same name outside the prefix, as a package's would be.
mkdir -p "$work/elsewhere/bin"
cp "$build/mailroll/mailroll" "$work/elsewhere/bin/mailroll"
cmake --build "$build" --target uninstall >/dev/null
[ -z "$(ls -A "$prefix")" ] || { echo "the uninstall left: $(find "$prefix" -mindepth 1)" >&2; exit 1; }
[ -f "$work/elsewhere/bin/mailroll" ]
# A manifest that names a file outside its prefix is refused whole.
mkdir -p "$prefix/share/doc/cdf-tools"
printf '%s\n' "$work/elsewhere/bin/mailroll" >"$prefix/share/doc/cdf-tools/install_manifest.txt"
! cmake -DCDF_PREFIX="$prefix" -DCDF_DOC_DIR=share/doc/cdf-tools -P "$source/cmake/uninstall.cmake" 2>/dev/null
[ -f "$work/elsewhere/bin/mailroll" ]
# ... and so is one that reaches outside through a symbolic link inside it.
ln -s "$work/elsewhere" "$prefix/share/doc/cdf-tools/outside"
printf '%s\n' "$prefix/share/doc/cdf-tools/outside/bin/mailroll" >"$prefix/share/doc/cdf-tools/install_manifest.txt"
! cmake -DCDF_PREFIX="$prefix" -DCDF_DOC_DIR=share/doc/cdf-tools -P "$source/cmake/uninstall.cmake" 2>/dev/null
[ -f "$work/elsewhere/bin/mailroll" ]
# ... and so is one with a .. in it.
printf '%s\n' "$prefix/bin/../../elsewhere/bin/mailroll" >"$prefix/share/doc/cdf-tools/install_manifest.txt"
! cmake -DCDF_PREFIX="$prefix" -DCDF_DOC_DIR=share/doc/cdf-tools -P "$source/cmake/uninstall.cmake" 2>/dev/null
[ -f "$work/elsewhere/bin/mailroll" ]
# ... even where it stays inside: no install of ours lists one.
mkdir -p "$prefix/bin"
echo "someone else's" >"$prefix/bin/theirs"
printf '%s\n' "$prefix/share/../bin/theirs" >"$prefix/share/doc/cdf-tools/install_manifest.txt"
! cmake -DCDF_PREFIX="$prefix" -DCDF_DOC_DIR=share/doc/cdf-tools -P "$source/cmake/uninstall.cmake" 2>/dev/null
[ -f "$prefix/bin/theirs" ]
rm -rf "$prefix"

# A file that was there before the install, as a package's would be, is
# written over but left by the uninstall, and so is a folder that holds a
# file of someone else's; an install over an earlier one of ours is
# uninstalled whole.
mkdir -p "$prefix/bin" "$prefix/share/man/man1"
echo "a package's own" >"$prefix/bin/dialroll"
cmake --install "$build" --prefix "$prefix" >/dev/null
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "someone else's" >"$prefix/share/doc/cdf-tools/examples/theirs.cdf"
cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
want="./bin ./bin/dialroll ./share ./share/doc ./share/doc/cdf-tools ./share/doc/cdf-tools/examples ./share/doc/cdf-tools/examples/theirs.cdf ./share/man ./share/man/man1 "
[ "$left" = "$want" ] || { echo "the uninstall left: $left, not: $want" >&2; exit 1; }
echo "installed, packed and uninstalled: all programs run, the prefix is empty again"
