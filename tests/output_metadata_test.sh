#!/usr/bin/env bash
# output_metadata_test.sh BUILD_DIR EXAMPLE: -o FILE follows a relative
# symbolic link from its own folder and refuses a loop of them; it gives the
# new file the old one's owner, group and access control list, and its mode
# without setuid and setgid; a FILE of 255 bytes works; another name of a
# hard-linked FILE keeps the old content; and a FILE that another user owns
# in a sticky folder is refused before the input is read. The owners need
# root: elsewhere the test ends with 77 (skipped) after the links.
set -uo pipefail
build=$(cd "$1" && pwd)
example=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failed=0
fail() { echo "output_metadata_test: $*" >&2; failed=1; }
mailroll() { "$build/mailroll/mailroll" "$@" 2>/dev/null; }

# A relative link in another folder names a file beside it; nothing new
# lands where the run runs.
mkdir "$work/here" "$work/sub"
printf 'old\n' > "$work/sub/file"
ln -s file "$work/sub/link"
(cd "$work/here" && mailroll -o ../sub/link "$example" 2 6 3 0 x) || fail "-o through a relative link failed"
[ -L "$work/sub/link" ] || fail "the link is no longer a link"
[ "$(cat "$work/sub/file")" != old ] || fail "the file that the relative link names was not replaced"
[ -z "$(ls -A "$work/here")" ] || fail "-o through a relative link left $(ls -A "$work/here") where it ran"
ln -s loop "$work/loop"
mailroll -o "$work/loop" "$example" 2 6 3 0 x && fail "-o onto a loop of links succeeded"
[ -L "$work/loop" ] && [ "$(ls -A "$work" | grep -c '^\.loop')" -eq 0 ] || fail "-o onto a loop of links left a file"

if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  [ "$failed" -eq 0 ] || exit 1
  echo "output_metadata_test: the links as they should be; owners need root and setpriv: skipped"
  exit 77
fi

# Owner, group and mode.
printf 'old\n' > "$work/owned"
chown nobody:nogroup "$work/owned"
chmod 6640 "$work/owned"
mailroll -o "$work/owned" "$example" 2 6 3 0 x || fail "the run on another user's file failed"
[ "$(stat -c '%U:%G %a' "$work/owned")" = "nobody:nogroup 640" ] \
  || fail "owner, group and mode: $(stat -c '%U:%G %a' "$work/owned"), not nobody:nogroup 640"

# The access control list, where the file system keeps one.
printf 'old\n' > "$work/listed"
chmod 600 "$work/listed"
if command -v setfacl >/dev/null && setfacl -m u:daemon:rw,g::- "$work/listed" 2>/dev/null; then
  before=$(getfacl -c "$work/listed" 2>/dev/null)
  mailroll -o "$work/listed" "$example" 2 6 3 0 x || fail "the run on a file with an access control list failed"
  [ "$(getfacl -c "$work/listed" 2>/dev/null)" = "$before" ] || fail "the access control list was not kept"
else
  echo "output_metadata_test: no access control lists here; that part skipped"
fi

# A name as long as a name may be.
long=$work/$(printf 'n%.0s' $(seq 255))
mailroll -o "$long" "$example" 2 6 3 0 x || fail "a name of 255 bytes failed"
[ -s "$long" ] || fail "a name of 255 bytes was not written"

# A hard link's other name keeps the old content.
printf 'old\n' > "$work/linked"
ln "$work/linked" "$work/other name"
mailroll -o "$work/linked" "$example" 2 6 3 0 x || fail "the run on a hard-linked file failed"
[ "$(cat "$work/other name")" = old ] || fail "the hard link's other name changed"
[ "$(cat "$work/linked")" != old ] || fail "the hard-linked file was not replaced"

# Another user's file in a sticky folder: refused at once, while the
# input, a pipe, has not ended.
mkdir -m 1777 "$work/sticky"
printf 'old\n' > "$work/sticky/theirs"
chown nobody "$work/sticky/theirs"
chmod 666 "$work/sticky/theirs"
exec 4< <(sleep 30)
sleeper=$!
timeout 10 setpriv --reuid=daemon --regid=daemon --clear-groups \
  "$build/mailroll/mailroll" -o "$work/sticky/theirs" - 2 6 3 0 x <&4 > /dev/null 2> "$work/error"
status=$?
exec 4<&-
kill "$sleeper" 2>/dev/null
[ "$status" -eq 1 ] || fail "another user's file in a sticky folder: status $status, not 1"
grep -q 'Error opening output file' "$work/error" || fail "another user's file in a sticky folder: $(cat "$work/error")"
[ "$(cat "$work/sticky/theirs")" = old ] || fail "another user's file in a sticky folder changed"
[ -z "$(ls -A "$work/sticky" | grep -v -x theirs)" ] || fail "a new file was left in the sticky folder"

[ "$failed" -eq 0 ] && echo "output_metadata_test: links, owner, group, mode, access control list, a long name, a hard link and a sticky folder as they should be"
exit "$failed"
