#!/usr/bin/env bash
# Builds everything (the data set included) and runs every test: unit, data set and end-to-end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build
ctest -j"$(nproc)" --output-on-failure "$@"
