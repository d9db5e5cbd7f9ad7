#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL server and
# runs every test on both database kinds. The server is stopped and removed
# at the end, also when tests fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
# The benchmarks are built too: the tests run each once at a small size
# (ctest label "bench"), so a change that breaks one fails here.
bash scripts/build.sh -DPELLAM_BUILD_BENCH=ON
pgdir=$(mktemp -d /tmp/pellam-pg.XXXXXX)
trap 'bash "$root/scripts/pg-test-server.sh" stop "$pgdir"' EXIT
eval "$(bash scripts/pg-test-server.sh start "$pgdir")"
export PELLAM_REQUIRE_PG=1 QT_QPA_PLATFORM=offscreen
cd build
# Most of a test's time is spent waiting on the server, on sockets and on
# child processes, not on a core: three tests a core keep a small machine busy.
jobs=$(( $(nproc) * 3 ))
(( jobs > 16 )) && jobs=16
ctest --output-on-failure -j "$jobs" "$@"
