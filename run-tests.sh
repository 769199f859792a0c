#!/usr/bin/env bash
# Builds the project and runs the whole test suite under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
scripts/build.sh build
scripts/ctest.sh build
