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
median() { sort -g | sed -n "$(((runs + 1) / 2))p"; }
measure() { # name, then the command's arguments
  local name=$1
  shift
  local times=() cpus=() peaks=()
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %U %S %M" -o "$work/t" "$cli" "$@" "${common[@]}" >/dev/null 2>"$work/err"
    read -r s user sys kib <"$work/t"
    times+=("$s")
    cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')")
    peaks+=("$kib")
  done
  local t c p
  t=$(printf '%s\n' "${times[@]}" | median)
  c=$(printf '%s\n' "${cpus[@]}" | median)
  p=$(printf '%s\n' "${peaks[@]}" | median)
  printf '%-24s %7s s wall %7s s cpu %6d MiB\n' "$name" "$t" "$c" "$((p / 1024))"
}
echo "$rows rows, $(wc -c <"$work/source.csv") bytes, median of $runs runs"
measure "validate" validate
measure "batch --format csv" batch --pra "Reference assessment" --format csv
