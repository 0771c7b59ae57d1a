#!/usr/bin/env bash
# zelvan-cli summary and batch (csv, json, text; with one and two jobs) on
# the same generated Tavex database: median wall time, CPU time (user +
# system) and peak memory of RUNS runs each.
#   [ZELVAN_CLI=path] bench/bench_summary.sh [BUILD_DIR] [CASES] [RUNS]
set -euo pipefail
build=${1:-build}
cases=${2:-100000}
runs=${3:-3}
cli=${ZELVAN_CLI:-$build/src/cli/zelvan-cli} # ZELVAN_CLI: another build of it, to compare
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/reference/zelvan-main.sqlite" "$build/reference/zelvan-ai.sqlite" "$work/"
# Cases of 1 to 4 applications on plots of 0.5 to 5 ha, five pesticides,
# three crops, over three seasons.
sqlite3 "$work/tavex.sqlite" <<SQL
CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME VARCHAR(50), AEID INTEGER, AECODE VARCHAR(15), LA VARCHAR(10),
  CROP1 VARCHAR(30), AIID INTEGER, AINAME VARCHAR(50), AREAM2 REAL, AIQUANT REAL, "DATE" TEXT);
WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n + 1 < $cases),
a(k) AS (VALUES (0), (1), (2), (3))
INSERT INTO FLOW_PESTICIDE_AI SELECT 'Loc' || (n / 1000), n * 4 + k, 'F' || (n / 10), 'P' || (n % 10),
  CASE n % 3 WHEN 0 THEN 'Maize' WHEN 1 THEN 'Apple' ELSE 'Wheat' END,
  CASE n % 5 WHEN 0 THEN 1 WHEN 1 THEN 2 WHEN 2 THEN 8 WHEN 3 THEN 9 ELSE 22 END,
  CASE n % 5 WHEN 0 THEN 'Glyphosate' WHEN 1 THEN 'Atrazine' WHEN 2 THEN 'Chlorpyrifos'
    WHEN 3 THEN 'Imidacloprid' ELSE 'Azoxystrobin' END,
  5000 + (n % 10) * 5000, 50 + (n * 7 + k * 13) % 400,
  date((2022 + n % 3) || '-04-01', '+' || (k * 10 + n % 5) || ' days')
FROM c JOIN a ON k < 1 + (n % 4);
SQL
common=(--main "$work/zelvan-main.sqlite" --ai "$work/zelvan-ai.sqlite" --source "$work/tavex.sqlite"
  --pra "Reference assessment")
width=44
# shellcheck source=bench/measure.sh
source "$(dirname "$0")/measure.sh"
echo "$cases cases, median of $runs runs"
for jobs in 1 2; do
  for format in csv json text; do
    measure "batch --format $format --jobs $jobs" batch --format "$format" --jobs "$jobs"
  done
done
measure "summary --by crop --by year --format csv" summary --by crop --by year --format csv
measure "summary --by pesticide --format json" summary --by pesticide --format json
