#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. The build
# folder is configured with the tests whatever configured it before, and a
# run that finds no test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVALIS_BUILD_DIR:-$root/build}
# Every processor by default; CORVALIS_JOBS=2 keeps to two.
jobs=${CORVALIS_JOBS:-$(nproc)}

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
