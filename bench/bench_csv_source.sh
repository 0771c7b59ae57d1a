#!/usr/bin/env bash
# zelvan-cli validate and batch --format csv on a generated CSV batch source
# (bench/make_csv_source.sh): median wall time, CPU time (user + system) and
# peak memory of RUNS runs each.
#   [ZELVAN_CLI=path] bench/bench_csv_source.sh [BUILD_DIR] [ROWS] [RUNS]
set -euo pipefail
build=${1:-build}
rows=${2:-200000}
runs=${3:-3}
cli=${ZELVAN_CLI:-$build/src/cli/zelvan-cli} # ZELVAN_CLI: another build of it, to compare
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/reference/zelvan-main.sqlite" "$build/reference/zelvan-ai.sqlite" "$work/"
"$(dirname "$0")/make_csv_source.sh" "$rows" "$work/source.csv"
common=(--main "$work/zelvan-main.sqlite" --ai "$work/zelvan-ai.sqlite" --source "$work/source.csv")
width=24
# shellcheck source=bench/measure.sh
source "$(dirname "$0")/measure.sh"
echo "$rows rows, $(wc -c <"$work/source.csv") bytes, median of $runs runs"
measure "validate" validate
measure "batch --format csv" batch --pra "Reference assessment" --format csv
