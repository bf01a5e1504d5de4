#!/usr/bin/env bash
# Sets up, builds and runs every test (Qt Test under ctest, offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh -DNUBO_BUILD_TESTS=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
