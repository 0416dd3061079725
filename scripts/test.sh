#!/usr/bin/env bash
# Builds everything (the data set included) and runs every test: unit, data set and end-to-end (extra
# arguments go to this ctest); then the unit tests and the board's API test again, built with the
# address and undefined-behaviour sanitizers in build-asan/; then every fuzz target for FUZZ_SECONDS
# (10) on top of its seeds and kept crash inputs; last the board's concurrent submissions and the core's
# replay checks on several threads under ThreadSanitizer in build-tsan/; then the house layout of the
# sources. The soak (`ctest -L soak` in build/), the board's full load test (`-L load`) and its browser
# check (`-L browser`) are left to a release. Nothing runs twice: a test
# that fails once is a fault to find. The end-to-end tests run side by side, each with its own X server
# and folder, their keys held for the game's own ticks; they mostly wait, so twice as many run as there
# are cores.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
(cd build && ctest -j"$(($(nproc) * 2))" --output-on-failure -LE '^(soak|load|browser)$' "$@")

cmake -S . -B build-asan -DKRESTAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-asan -j"$(nproc)" >/dev/null
(cd build-asan && ctest -j"$(nproc)" --output-on-failure -L '^(unit|api)$')

scripts/fuzz.sh "${FUZZ_SECONDS:-10}"

# ThreadSanitizer over the board and the core: only krestal-board, its API test and the core's test of
# replay checks on several threads are built, in build-tsan/, and the tests where several clients submit
# at once, and the threaded checks, run there; a data race stops the run and fails it.
cmake -S . -B build-tsan -DKRESTAL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tsan -j"$(nproc)" --target krestal-board board_server_api core_replay_check_test >/dev/null
(cd build-tsan && ctest --output-on-failure -L tsan)

# The house layout: every tracked C and C++ source as .clang-format lays it out.
scripts/format.sh --check
