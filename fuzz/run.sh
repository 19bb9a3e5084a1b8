#!/usr/bin/env bash
# Runs fuzz targets of a fuzz build one after another, each for a while, each
# from its own growing corpus and the seeds, and prints one line of figures
# per target. Inputs that break a target are kept as artifacts/<target>-*.
#
#   fuzz/run.sh BUILD_DIR SECONDS TARGET...
#
# Ends with status 1 when any target found something. An input that runs
# longer than VINDRAL_FUZZ_TIMEOUT seconds (10) counts as a hang; inputs slower
# than 10 s are kept as slow-unit artifacts either way, to be timed alone.
set -uo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR SECONDS TARGET...}" && pwd)
seconds=${2:?seconds}
shift 2
mkdir -p "$build/fuzz/artifacts" "$build/fuzz/logs"
status=0
for target in "$@"; do
  exe="$build/fuzz/fuzz_$target"
  corpus="$build/fuzz/corpus/$target"
  seeds="$build/fuzz/seeds/$target"
  log="$build/fuzz/logs/$target.log"
  mkdir -p "$corpus" "$seeds"
  # The language file is read once per text (700 reads an input): kept near its real size.
  max_len=65536
  [ "$target" = lang ] && max_len=8192
  "$exe" -max_total_time="$seconds" -timeout="${VINDRAL_FUZZ_TIMEOUT:-10}" -rss_limit_mb=2048 -max_len=$max_len -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/artifacts/$target-" "$corpus" "$seeds" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  files=$(find "$corpus" -type f | wc -l)
  if [ $rc -eq 0 ]; then
    echo "fuzz_$target: ${seconds}s, ${runs:-?} executions, coverage ${cov:-?}, corpus $files, nothing found"
  else
    echo "fuzz_$target: FOUND SOMETHING (status $rc) after ${runs:-?} executions; see $log"
    grep -m 3 'ERROR\|SUMMARY\|runtime error' "$log" | sed 's/^/    /'
    status=1
  fi
done
exit $status
