#!/usr/bin/env bash
# Sets up, builds and starts nubo.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec ./build/src/app/nubo "$@"
