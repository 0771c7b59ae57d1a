#!/usr/bin/env bash
# Writes a batch source of ROWS cases as CSV: the template's columns plus
# year and area_ha, varied values over five reference pesticides, and a few
# rows the validation reports (about one in a thousand).
#   bench/make_csv_source.sh ROWS OUT.csv
set -euo pipefail
rows=${1:?rows}
out=${2:?output file}
awk -v rows="$rows" 'BEGIN {
  split("1 2 8 9 22", id, " ")
  split("Glyphosate|Atrazine|Chlorpyrifos|Imidacloprid|Azoxystrobin", name, "|")
  split("Winter wheat|Apple|Vegetables|Grapes|Maize|Potatoes|Sugar beet", crop, "|")
  print "location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,DRIFT,DRIFTDITCH,year,area_ha"
  for (r = 0; r < rows; ++r) {
    p = 1 + r % 5
    n = 1 + (r * 7) % 4
    m = 50 + (r * 37) % 1200 + (r % 4) * 0.25
    dt = n == 1 ? 0 : 7 + (r * 3) % 15
    drift = r % 3 == 0 ? -1 : sprintf("%.1f", (r * 11) % 300 / 10)
    ditch = r % 4 == 0 ? -1 : sprintf("%.1f", (r * 13) % 400 / 10)
    pname = name[p]
    if (r % 1000 == 999) pname = pname "x"  # a name the pesticide database does not know
    if (r % 997 == 996) m = ""               # a missing dose
    printf "Location %d,F%d,P%d,%s,%d,%s,%s,%s,%d,%d,%s,%s,%d,%.2f\n", r / 1000, r / 10, r % 10,
      crop[1 + r % 7], id[p], pname, m == "" ? "" : m * n, m, n, dt, drift, ditch, 2020 + r % 5,
      0.5 + (r % 20) * 0.25
  }
}' >"$out"
