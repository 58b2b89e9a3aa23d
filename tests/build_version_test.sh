#!/usr/bin/env bash
# build_version_test.sh SOURCE_DIR BUILD_DIR: the build's version follows
# its rule. In a clone of SOURCE_DIR's history, each of the last 20 commits
# of main builds as a version that sorts above the one before it (compared
# by dpkg, where it is installed); a throwaway commit that sets a release
# builds as that plain release, and the commit behind it sorts above it; a
# `git archive` tarball of the release commit is the plain release too. And
# BUILD_DIR shows the version of SOURCE_DIR's commit. Exits 77 (skipped)
# where SOURCE_DIR has no git history.
set -euo pipefail
source=$(cd "$1" && pwd)
build=$2
git -C "$source" rev-parse --verify -q HEAD >/dev/null 2>&1 || { echo "build_version_test: no git history; skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version_of() { cmake -DSOURCE="$1" -P "$source/cmake/build_version.cmake"; }
failed=0
fail() { echo "build_version_test: $*" >&2; failed=1; }
sorts_below() {
  if command -v dpkg >/dev/null && ! dpkg --compare-versions "$1" lt "$2"; then
    fail "$1 doesn't sort below $2"
  fi
}

built=$(sed -n 's/^#define CDF_BUILD_VERSION "\(.*\)"$/\1/p' "$build/core/version.h")
[ "$built" = "$(version_of "$source")" ] || fail "the build shows $built, its commit is $(version_of "$source")"

git clone -q "$source" "$work/clone"
cd "$work/clone"
git config user.name test
git config user.email test@example.org
first= previous=
for commit in $(git rev-list --first-parent -n 20 --reverse HEAD); do
  git checkout -q "$commit"
  version=$(version_of .)
  [ -z "$previous" ] || sorts_below "$previous" "$version"
  first=${first:-$version} previous=$version
done
echo "build_version_test: the last 20 commits run from $first to $previous"

git checkout -q -B release
sed -i 's/^project(cdf-tools VERSION [0-9.]*/project(cdf-tools VERSION 99.0.0/' CMakeLists.txt
git commit -q -am "Release 99.0.0"
release=$(version_of .)
[ "$release" = 99.0.0 ] || fail "the commit that sets 99.0.0 builds as $release"
sorts_below "$previous" "$release"
git archive --prefix=tarball/ HEAD | tar -x -C "$work"
[ "$(version_of "$work/tarball")" = 99.0.0 ] || fail "the release's tarball builds as $(version_of "$work/tarball")"
echo >> README.md
git commit -q -am "After the release"
after=$(version_of .)
[ "$after" = "99.0.0+git1.$(git rev-parse --short=7 HEAD)" ] || fail "the commit behind the release builds as $after"
sorts_below "$release" "$after"
sorts_below "$after" 99.0.1
[ "$failed" -eq 0 ] && echo "build_version_test: $previous < $release < $after"
exit "$failed"
