#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL server for the tests: its own data
# folder in a temporary directory, trust authentication, a local socket only.
#   pg-test-server.sh start <dir>   prints the environment for the tests
#     (PELLAM_PG_FSYNC=on: a server that syncs its log, for the benchmarks)
#   pg-test-server.sh restart <dir>   (a fast shutdown and start, with the same settings)
#   pg-test-server.sh stop <dir>
set -euo pipefail
cmd=$1 dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }
as_pg() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" = 0 ] && chown postgres:postgres "$dir"
  as_pg "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  port=$(( 20000 + RANDOM % 20000 ))
  as_pg "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $dir -p $port -c fsync=${PELLAM_PG_FSYNC:-off} -c max_connections=200" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  echo "export PELLAM_TEST_PG_HOST=$dir PELLAM_TEST_PG_PORT=$port PELLAM_TEST_PG_USER=postgres"
  ;;
restart)
  as_pg "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 restart >/dev/null
  ;;
stop)
  [ -d "$dir/data" ] && as_pg "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
esac
