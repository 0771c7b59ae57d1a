#!/usr/bin/env bash
# A corpus of damaged, hostile and unusual inputs for zelvan-cli, made here
# from the reference files, and what each must give: exit code, message,
# files left as they were. Prints one line per case and the counts per kind.
#   tests/corpus/bad-inputs.sh [path/to/zelvan-cli] [path/to/build/reference]
set -uo pipefail
CLI=$(realpath "${1:-build/src/cli/zelvan-cli}")
REF=$(realpath "${2:-build/reference}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
DB=(--main main.sqlite --ai ai.sqlite)
HEADER="location,farm,plot,crop,pesticide_id,pesticide,MSTACKED,M,N,DT,DRIFT,DRIFTDITCH"
GOOD="North,F1,P1,wheat,1,Glyphosate,1000,500,2,14,,"
# Every case starts from fresh copies: a case that replaced a database must
# not decide the next one's outcome.
fresh() {
  cp "$REF"/zelvan-main.sqlite main.sqlite
  cp "$REF"/zelvan-ai.sqlite ai.sqlite
  cp "$REF"/tavex-sample.sqlite tavex.sqlite
  chmod u+w main.sqlite ai.sqlite tavex.sqlite
  printf '%s\n%s\n' "$HEADER" "$GOOD" >cases.csv
}
fresh

declare -A total handled
check() { # kind name outcome(0 handled)
  total[$1]=$((${total[$1]:-0} + 1))
  if [ "$3" -eq 0 ]; then
    handled[$1]=$((${handled[$1]:-0} + 1))
    echo "handled  $1: $2"
  else
    echo "NOT      $1: $2"
  fi
}
# run: exit code in $code, stdout in $out, stderr in $err (10 s at most)
run() {
  fresh
  out=$(timeout 10 "$CLI" "$@" 2>err.txt)
  code=$?
  err=$(cat err.txt)
}
sum() { md5sum "$1" 2>/dev/null | cut -c1-32; }

# ---- Data lost: outputs that are inputs, or no regular file
ln -sf main.sqlite link.sqlite
mkfifo pipe.csv
for spec in "main.sqlite|xls|main.sqlite" "ai.sqlite|csv|ai.sqlite" "link.sqlite|xls|main.sqlite" \
  "./ai.sqlite|csv|ai.sqlite" "../$(basename "$WORK")/main.sqlite|csv|main.sqlite"; do
  IFS='|' read -r target format kept <<<"$spec"
  before=$(sum "$kept")
  run export "${DB[@]}" --pra "#1" --out "$target" --format "$format"
  [ "$code" -eq 1 ] && [ "$(sum "$kept")" = "$before" ]
  check data-lost "export --out $target ($format)" $?
done
for spec in "cases.csv|cases.csv" "tavex.sqlite|tavex.sqlite"; do
  IFS='|' read -r source target <<<"$spec"
  before=$(sum "$source")
  run batch "${DB[@]}" --pra "#1" --source "$source" --out "$target"
  [ "$code" -eq 1 ] && [ "$(sum "$source")" = "$before" ]
  check data-lost "batch --source $source --out $target" $?
done
for format in csv xls; do
  run export "${DB[@]}" --pra "#1" --out pipe.csv --format "$format"
  [ "$code" -eq 1 ] && [ -p pipe.csv ]
  check data-lost "export --out a named pipe ($format)" $?
done

# ---- Crashes and hangs
python3 - "$REF/ApplicationScenarios.xls" <<'EOF'
import struct, sys
good = open(sys.argv[1], 'rb').read()
def save(name, data):
    open(name, 'wb').write(data)
def patched(pattern, offset, value):
    at = good.find(pattern)
    if at < 0:
        return None
    b = bytearray(good)
    b[at + offset:at + offset + len(value)] = value
    return bytes(b)
# NUMBER record of row 3, column 7 (M of case 2): its column, then its length
number = b'\x03\x02\x0e\x00\x02\x00\x07\x00'
for name, data in [('column.xls', patched(number, 6, b'\xff\xff')),
                   ('length.xls', patched(number, 2, b'\xf0\xff')),
                   # LABELSST of row 2, column 0 (the location of case 1) past the table of texts
                   ('sst.xls', patched(b'\xfd\x00\x0a\x00\x01\x00\x00\x00', 10, b'\xff\xff\x00\x00'))]:
    if data:
        save(name, data)
entry = good.find('Workbook'.encode('utf-16-le'))
size = struct.unpack_from('<I', good, entry + 0x78)[0]
cut = bytearray(good)
struct.pack_into('<I', cut, entry + 0x78, size - 40)
save('cut.xls', bytes(cut))
EOF
if [ -f column.xls ]; then
  run validate "${DB[@]}" --source column.xls
  [ "$code" -eq 1 ] && [[ $err == *damaged* ]]
  check crash "a cell in column 65535" $?
fi
mkfifo pipe2.csv
run validate "${DB[@]}" --source pipe2.csv
[ "$code" -eq 1 ]
check crash "a source that is a named pipe" $?

# ---- Misleading results
for f in length.xls cut.xls sst.xls; do
  [ -f $f ] || continue
  run validate "${DB[@]}" --source $f
  [ "$code" -eq 1 ] && [[ $err == *damaged* ]]
  check misleading "damaged workbook $f" $?
done
printf '%s\n%s\n\n%s\n' "$HEADER" "$GOOD" "North,F1,P2,wheat,0,x,1000,500,2,14,," >gaps.csv
run validate "${DB[@]}" --source gaps.csv
[[ $out == *"Row 4 (record 2)"* ]]
check misleading "row number after a blank line" $?
printf '%s\n%s\n' "$HEADER" "North,F1,P1,wheat,1,Glyphosate,1000,360,5,2,14,," >comma.csv
run validate "${DB[@]}" --source comma.csv
[ "$code" -eq 1 ] && [[ $err == *"line 2"* ]]
check misleading "unquoted decimal comma" $?
printf '%s\n%s\n' "${HEADER//,/;}" "North;F1;P1;wheat;1;Glyphosate;1000;360,5;2;14;;" >semi.csv
run batch "${DB[@]}" --pra "#1" --source semi.csv --format json
[ "$code" -eq 0 ] && [ -z "$err" ] && [[ $out == *'"m": 360.5'* ]]
check misleading "semicolon-separated with decimal comma" $?
printf '%s\n%s\n' "$HEADER" "C$(printf '\xf4')te-d'Or,M$(printf '\xfc')ller,P1,wheat,1,Glyphosate,1000,500,2,14,," >cp1252.csv
run batch "${DB[@]}" --source cp1252.csv --format csv
[[ $out == *"Côte-d'Or,Müller"* ]]
check misleading "Windows-1252 text" $?
printf '\xef\xbb\xbf%s\r\n%s\r\n' "$HEADER" "$GOOD" >bom.csv
run validate "${DB[@]}" --source bom.csv
[ "$code" -eq 0 ] && [ -z "$out" ]
check misleading "UTF-8 byte order mark and CRLF" $?
python3 -c "
h='$HEADER'+''.join(',x%d'%i for i in range(2500)); r='$GOOD'+',1'*2500
open('wide.csv','w').write(h+'\n'+r+'\n')"
run validate "${DB[@]}" --source wide.csv
[ "$code" -eq 0 ] && [ -z "$out" ]
check misleading "2,500 extra columns" $?
printf '%s\n%s\n' "$HEADER,m" "$GOOD,7" >twice.csv
run validate "${DB[@]}" --source twice.csv
[ "$code" -eq 1 ] && [[ $err == *twice* ]]
check misleading "duplicate column M and m" $?
printf '%s\n%s\n' "$HEADER" "North,F1,P1,wheat,4294967297,Glyphosate,1000,500,2,14,," >bigid.csv
run batch "${DB[@]}" --source bigid.csv --format json
[[ $out == *'"pesticideId": 4294967297'* ]] && [[ $out != *'Glyphosate"'*'"name": "Glyphosate"'* ]]
check misleading "pesticide id beyond 32 bits" $?
sqlite3 texttavex.sqlite "CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME TEXT, AEID TEXT, AECODE TEXT, LA TEXT,
  CROP1 TEXT, AIID TEXT, AINAME TEXT, AREAM2 TEXT, AIQUANT TEXT, DATE TEXT);
  INSERT INTO FLOW_PESTICIDE_AI VALUES ('A','1','F','P','Apple','1','Glyphosate','10000','100','2024-05-01');"
run validate "${DB[@]}" --source texttavex.sqlite
[ "$code" -eq 0 ] && [ -z "$out" ]
check misleading "Tavex columns typed TEXT" $?
for q in abc 54,1; do
  rm -f q.sqlite
  sqlite3 q.sqlite "CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME TEXT, AEID INTEGER, AECODE TEXT, LA TEXT,
    CROP1 TEXT, AIID INTEGER, AINAME TEXT, AREAM2 REAL, AIQUANT, DATE TEXT);
    INSERT INTO FLOW_PESTICIDE_AI VALUES ('A',1,'F','P','Apple',1,'Glyphosate',10000,'$q','2024-05-01');"
  run validate "${DB[@]}" --source q.sqlite
  [[ $out == *" - M: missing"* ]]
  check misleading "Tavex AIQUANT '$q'" $?
done
printf '%s\n%s\n' "$HEADER" "North,F1,P1,wheat,1,Glyphosate,1000,-inf,1,0,," >inf.csv
run batch "${DB[@]}" --source inf.csv --format json
[[ $out == *'"m": null'* ]] && { "$CLI" validate "${DB[@]}" --source inf.csv | grep -q " - M: missing"; }
check misleading "M = -inf" $?
run batch "${DB[@]}" --source cases.csv --shard 2/2 --out shard.xls
[ "$code" -eq 1 ] && [ ! -e shard.xls ]
check misleading "an empty shard with --out" $?
for args in "items ${DB[*]} stray" "catalogue --main main.sqlite stray" \
  "batch ${DB[*]} --source cases.csv --source cases.csv" "batch ${DB[*]} --source cases.csv --format csv --format json" \
  "batch ${DB[*]} --source cases.csv --pra #1 --pra #2"; do
  # shellcheck disable=SC2086
  run $args
  [ "$code" -eq 2 ]
  check misleading "arguments: $args" $?
done

# ---- Messages a person can act on
sqlite3 nodate.sqlite "CREATE TABLE FLOW_PESTICIDE_AI (LOC3NAME TEXT, AEID INTEGER, AECODE TEXT, LA TEXT,
  CROP1 TEXT, AIID INTEGER, AINAME TEXT, AREAM2 REAL, AIQUANT REAL);
  INSERT INTO FLOW_PESTICIDE_AI VALUES ('A',1,'F','P','Apple',1,'Glyphosate',10000,100);"
run validate "${DB[@]}" --source nodate.sqlite
[ "$code" -eq 1 ] && [[ $err == *"no column DATE"* ]] && [[ $err != *"no such column"* ]]
check messages "a Tavex table without column DATE" $?
# Another program writing to the pesticide database while it is connected
# the first time (which adds its columns).
fresh
err=$(python3 - "$CLI" <<'EOF' 2>&1
import sqlite3, subprocess, sys
other = sqlite3.connect('ai.sqlite', isolation_level=None)
other.execute('BEGIN IMMEDIATE')
other.execute('CREATE TABLE pending (x INTEGER)')
run = subprocess.run([sys.argv[1], 'items', '--main', 'main.sqlite', '--ai', 'ai.sqlite'], capture_output=True,
                     text=True, timeout=30)
sys.stdout.write(run.stderr)
sys.exit(run.returncode)
EOF
)
code=$?
[ "$code" -eq 1 ] && [[ $err == *"Another program holds"* ]] && [[ $err != *"not a database"* ]]
check messages "a pesticide database another program is writing to" $?

echo
for kind in data-lost crash misleading messages; do
  echo "$kind: ${handled[$kind]:-0} of ${total[$kind]:-0} handled"
done
