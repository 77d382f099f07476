#!/usr/bin/env bash
# Runs the server test program once more against a throw-away PostgreSQL
# cluster: initdb into a temporary folder, run as an unprivileged user
# (PostgreSQL refuses root), reached over a Unix socket only, removed at the end.
# Exit 77 (a skip for ctest) only when the PostgreSQL binaries are missing.
set -euo pipefail
prog=$1
shift

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ] || [ ! -x "$bindir/pg_ctl" ]; then
  if [ -n "${ZEM_REQUIRE_POSTGRES:-}" ]; then
    echo "FAIL: ZEM_REQUIRE_POSTGRES is set but the PostgreSQL server binaries are not installed"
    exit 1
  fi
  echo "SKIP: PostgreSQL server binaries (initdb, pg_ctl) are not installed: apt-get install postgresql"
  exit 77
fi

dir=$(mktemp -d /tmp/zem-pg-XXXXXX)
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$dir"
  as=(runuser -u nobody --)
fi
port=$((20000 + $$ % 20000))  # names the socket file only; no TCP port is opened

stop() {
  "${as[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT

cd "$dir"
"${as[@]}" "$bindir/initdb" -D "$dir/data" -A trust -U zem --no-sync >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log"; exit 1; }
"${as[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/postgres.log" -w \
  -o "-k $dir -p $port -c listen_addresses='' -c max_connections=50" start >/dev/null ||
  { cat "$dir/postgres.log"; exit 1; }

echo "PostgreSQL $("$bindir/postgres" --version | awk '{print $3}') in $dir"
ZEM_TEST_DATABASE="postgresql:///postgres?host=$dir&port=$port&user=zem" "$prog" --gtest_brief=1 "$@"
