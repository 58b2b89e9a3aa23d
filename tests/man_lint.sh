#!/bin/sh
# Renders a man page with every groff warning on; any message fails.
out=$(groff -man -ww -z "$1" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "$out"; exit 1; }
