#!/usr/bin/env bash
# Builds everything (the data set included) and runs every test: unit, data set and end-to-end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build
# The full load test and the browser check run only when asked for (ctest -L load, ctest -L browser).
ctest -j"$(nproc)" --output-on-failure -LE '^(load|browser)$' "$@"
