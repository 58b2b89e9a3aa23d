#!/usr/bin/env bash
# memory_limits.sh BUILD_DIR EXAMPLE: runs every program on the example under
# every address-space limit (ulimit -v) from 1 MB to 8 MB in steps of 8 KB.
# Each run must end well: converted (status 0), with the message that memory
# ran out (status 1), or, below what a program needs to start at all, with
# the system's failure to load it (status 127); never with an abort.
set -uo pipefail
build=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for tool in mailroll dialroll cardroll vcardroll; do
  case $tool in
    mailroll) args=("$example" 2 6 3 0 "") ;;
    dialroll) args=("$example" 2 3 4 5) ;;
    cardroll) args=("$example" +p 2 3 4 6) ;;
    vcardroll) args=(--charset latin1 --name 2 --tel 3 --email 6 "$example") ;;
  esac
  for kb in $(seq 1024 8 8192); do
    (ulimit -v "$kb" && exec "$build/$tool/$tool" "${args[@]}") >/dev/null 2>"$work/err"
    status=$?
    if [ "$status" -eq 1 ] && grep -qi "out of memory" "$work/err"; then continue; fi
    if [ "$status" -eq 0 ] || [ "$status" -eq 127 ]; then continue; fi
    echo "$tool under ulimit -v $kb: status $status: $(head -c 200 "$work/err")"
    failed=1
  done
done
[ "$failed" -eq 0 ] && echo "memory_limits: every run under every limit ended well"
exit "$failed"
