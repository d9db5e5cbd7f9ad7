#!/usr/bin/env bash
# Runs one benchmark once for the tests, at the small size its arguments
# give. Fails when it exits with an error or prints no line matching the
# figure pattern (its last figure, so it ran to its end); asserts no time.
#   run_small.sh KIND FIGURE PROGRAM [ARGUMENTS...]
# KIND sqlite or pg: the benchmark measures that kind only (PELLAM_TEST_DB)
# and must name it; pg without a test server is skipped (exit 77), or fails
# when PELLAM_REQUIRE_PG is set. KIND -: a benchmark of one kind or of none.
set -uo pipefail
kind=$1 figure=$2
shift 2
case $kind in
sqlite) name=SQLite ;;
pg) name=PostgreSQL ;;
-) name= ;;
*) echo "run_small.sh: unknown kind '$kind'"; exit 1 ;;
esac
if [ "$kind" = pg ] && [ -z "${PELLAM_TEST_PG_HOST:-}" ]; then
  if [ -n "${PELLAM_REQUIRE_PG:-}" ]; then
    echo "PELLAM_REQUIRE_PG is set but no test server was given"
    exit 1
  fi
  echo "no test server given: skipped"
  exit 77
fi
if [ -n "$name" ]; then
  export PELLAM_TEST_DB=$kind
else
  unset PELLAM_TEST_DB
fi
out=$("$@" 2>&1)
rc=$?
printf '%s\n' "$out"
if [ "$rc" -ne 0 ]; then
  echo "run_small.sh: $(basename "$1") exited with $rc"
  exit 1
fi
if ! grep -Eq -- "$figure" <<<"$out"; then
  echo "run_small.sh: no figure matching '$figure'"
  exit 1
fi
if [ -n "$name" ] && ! grep -q -- "$name" <<<"$out"; then
  echo "run_small.sh: no figure of $name"
  exit 1
fi
