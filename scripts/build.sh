#!/usr/bin/env bash
# Configures and builds into build/ (Ninja). Extra arguments go to cmake;
# BUILD_TARGET builds that target only (everything by default).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" "$@" >/dev/null
cmake --build build ${BUILD_TARGET:+--target "$BUILD_TARGET"}
