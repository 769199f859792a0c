#!/usr/bin/env bash
# Runs the suite of one build tree under Xvfb (depth 24 for exact colours) and ends with
# ctest's summary line; the exit code is the suite's.
set -uo pipefail
cd "$(dirname "$0")/.."

build_dir="$1"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build_dir" -j "$(nproc)" --output-on-failure --timeout 300
