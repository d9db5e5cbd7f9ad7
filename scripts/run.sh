#!/usr/bin/env bash
# Installs what is missing, builds and starts the program on the desktop
# (SQLite) database, below the working folder run/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
mkdir -p run
cd run
exec ../build/app/Pellam "$@"
