#!/usr/bin/env bash
# signal_test.sh BUILD_DIR EXAMPLES_DIR: a run that a signal ends mid-way,
# SIGINT, SIGTERM, SIGHUP, SIGPIPE or SIGXFSZ, leaves -o FILE as it was and
# no new file beside it, in each tool, and in vcardroll's --each folder; its
# status is the signal's. And a real file-size limit (ulimit -f) does the
# same. Each run reads a FIFO that stays open, so that it is caught while
# it writes.
set -uo pipefail
build=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "signal_test: $*" >&2; failed=1; }

runs=(
  "mailroll -o $work/out - 2 6 3 0 x"
  "dialroll -o $work/out - 2 3 4 5"
  "cardroll -o $work/out - +p 2 3 4 6"
  "vcardroll -o $work/out --charset latin1 --name 2 --tel 3:cell --email 6 -"
  "vcardroll --each $work/cards --charset latin1 --name 2 --tel 3:cell --email 6 -"
)
big=$work/big.cdf
for _ in $(seq 100); do cat "$examples/contacts.cdf"; done > "$big"
# The new files that a run makes beside the files it replaces.
new_files() { compgen -G "$work/.out.*"; compgen -G "$work/cards/.*.vcf.*"; }
for run in "${runs[@]}"; do
  for signal in INT TERM HUP PIPE XFSZ; do
    rm -rf "$work/out" "$work/cards" "$work/in" "$work"/.out.*
    printf 'as it was\n' > "$work/out"
    mkdir "$work/cards" && printf 'as it was\n' > "$work/cards/old.vcf"
    mkfifo "$work/in"
    tool=${run%% *}
    # A job in the background of a script starts with SIGINT ignored but
    # for this.
    # shellcheck disable=SC2086
    env --default-signal=INT "$build/$tool/$tool" ${run#* } < "$work/in" 2>/dev/null &
    pid=$!
    exec 3>"$work/in"
    cat "$big" >&3
    # --each writes its cards, one file each, once the input has ended: it
    # is caught after the first of them.
    case $run in
      *--each*) exec 3>&-; ready() { compgen -G "$work/cards/*-*.vcf" >/dev/null; } ;;
      *) ready() { [ -n "$(new_files)" ]; } ;;
    esac
    for _ in $(seq 250); do
      ready && break
      sleep 0.02
    done
    kill -s "$signal" "$pid"
    exec 3>&-
    # The shell's own report of the signal left out.
    { wait "$pid"; } 2>/dev/null
    status=$?
    expected=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$expected" ] || fail "$run: SIG$signal: status $status, not $expected"
    [ "$(cat "$work/out")" = "as it was" ] || fail "$run: SIG$signal: $work/out changed"
    [ "$(cat "$work/cards/old.vcf")" = "as it was" ] || fail "$run: SIG$signal: $work/cards/old.vcf changed"
    left=$(new_files)
    [ -z "$left" ] || fail "$run: SIG$signal: left behind: $left"
  done
done

# A real limit: the output grows past 1 KiB.
printf 'as it was\n' > "$work/out"
{ (ulimit -f 1; exec "$build/mailroll/mailroll" -o "$work/out" "$big" 2 6 3 0 x 2>/dev/null); } 2>/dev/null
status=$?
[ "$status" -eq $((128 + $(kill -l XFSZ))) ] || fail "ulimit -f: status $status"
[ "$(cat "$work/out")" = "as it was" ] || fail "ulimit -f: $work/out changed"
left=$(new_files)
[ -z "$left" ] || fail "ulimit -f: left behind: $left"

[ "$failed" -eq 0 ] && echo "signal_test: ${#runs[@]} runs, each ended by 5 signals, and a file-size limit: nothing left behind"
exit "$failed"
