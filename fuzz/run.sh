#!/usr/bin/env bash
# Runs the libFuzzer targets, each for SECONDS (default 30), starting from the
# seed corpus in fuzz/corpus; new inputs gather in build-fuzz/corpus.
#   fuzz/run.sh [SECONDS] [TARGET...]     TARGET: read_record, field, kernels, or a program's name
# Without TARGET, every target that the fuzz preset builds runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is missing (Debian: apt-get install clang libclang-rt-14-dev)" >&2
  # Skipped on a developer's machine; under CI a missing fuzzer is a failure.
  [ -z "${CI:-}" ] || exit 1
  echo "fuzz: targets skipped" >&2
  exit 0
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  for target in build-fuzz/fuzz/fuzz_*; do
    targets+=("${target#build-fuzz/fuzz/fuzz_}")
  done
fi

for target in "${targets[@]}"; do
  work=build-fuzz/corpus/$target
  mkdir -p "$work"
  seeds=()
  [ ! -d "fuzz/corpus/$target" ] || seeds=("fuzz/corpus/$target")
  echo "fuzz_$target: ${seconds}s"
  build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work" "${seeds[@]}" 2>build-fuzz/fuzz_"$target".log ||
    { tail -n 40 build-fuzz/fuzz_"$target".log >&2; exit 1; }
  grep -E 'stat::number_of_executed_units|stat::new_units_added' build-fuzz/fuzz_"$target".log | tr '\n' ' '
  echo
done
