#!/usr/bin/env bash
# Fetches real Access (.mdb) files that Debian ships, for the tests of the
# .mdb reader: testodbc.mdb (package fp-units-db-3.2.2) and Monitor.mdb
# (package mrtg-contrib). Nothing is committed; without network the tests
# that need them are skipped.
# Usage: fetch-test-data.sh FOLDER
set -uo pipefail
out="${1:?usage: fetch-test-data.sh FOLDER}"
mkdir -p "$out"
[ -f "$out/testodbc.mdb" ] && [ -f "$out/Monitor.mdb" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
if ! (cd "$work" && apt-get download fp-units-db-3.2.2 mrtg-contrib >/dev/null 2>&1); then
  echo "fetch-test-data: cannot download the .mdb packages; their tests will be skipped" >&2
  exit 0
fi
for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/x"; done
gunzip -c "$work"/x/usr/share/doc/fp-units-db/*/examples/odbc/testodbc.mdb.gz > "$out/testodbc.mdb"
cp "$work"/x/usr/share/doc/mrtg-contrib/examples/contrib/monitor/Monitor.mdb "$out/Monitor.mdb"
