#!/usr/bin/env bash
# Installs what is missing, builds the program alone (the tests and
# benchmarks wait for scripts/test.sh) and starts it on the desktop (SQLite)
# database, below the working folder run/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_TARGET=Pellam bash scripts/build.sh
mkdir -p run
cd run
exec ../build/app/Pellam "$@"
