#!/bin/sh
# Renders a man page with every groff warning on, and lints it with mandoc
# where that is installed; any message fails.
out=$(groff -man -ww -z "$1" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "$out"; exit 1; }
if command -v mandoc >/dev/null; then
  out=$(mandoc -Tlint "$1" 2>&1)
  [ -z "$out" ] || { echo "$out"; exit 1; }
fi
exit 0
