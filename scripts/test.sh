#!/usr/bin/env bash
# Sets up, builds and runs every test (unit, window and end-to-end with the
# real application server). Extra arguments go to ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VRN_BUILD_DIR:-$top/build}

bash "$top/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
