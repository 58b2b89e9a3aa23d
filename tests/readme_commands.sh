#!/usr/bin/env bash
# readme_commands.sh LABEL [BUILD_DIR]: runs every command of the README's
# code blocks marked <!-- ci: LABEL -->, as written, one a line, so that the
# README can't drift from what works. With BUILD_DIR they run in a folder of
# their own, where `build` is that build and `examples` the shipped
# examples, so that what they write lands there; else in the project's root.
# Any command that fails fails the whole.
set -uo pipefail
label=$1
source=$(cd "$(dirname "$0")/.." && pwd)
commands=$(awk -v marker="<!-- ci: $label -->" '
  index($0, marker) { taking = 1; indent = index($0, "<") + 3; next }
  taking && /^[[:space:]]*$/ { if (seen) taking = 0; next }
  taking && substr($0, 1, indent) ~ /^ +$/ { print substr($0, indent + 1); seen = 1; next }
  { taking = 0; seen = 0 }
' "$source/README.md")
[ -n "$commands" ] || { echo "readme_commands: no command marked <!-- ci: $label --> in the README" >&2; exit 1; }
folder=$source
if [ $# -ge 2 ]; then
  folder=$(mktemp -d)
  trap 'rm -rf "$folder"' EXIT
  ln -s "$(cd "$2" && pwd)" "$folder/build"
  ln -s "$source/examples" "$folder/examples"
fi
failed=0
while IFS= read -r command; do
  if ! (cd "$folder" && bash -o pipefail -c "$command") >/dev/null 2>"$folder/.stderr"; then
    echo "readme_commands: failed: $command" >&2
    cat "$folder/.stderr" >&2
    failed=1
  fi
done <<<"$commands"
rm -f "$folder/.stderr"
[ "$failed" -eq 0 ] && echo "readme_commands: $(wc -l <<<"$commands") commands marked $label ran as written"
exit "$failed"
