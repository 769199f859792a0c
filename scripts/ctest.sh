#!/usr/bin/env bash
# Runs the suite of one build tree and ends with ctest's summary line; the exit code is the
# suite's. Every test runs on a virtual X display of its own (scripts/with-xvfb.sh).
set -uo pipefail
cd "$(dirname "$0")/.."

build_dir="$1"
ctest --test-dir "$build_dir" -j "$(nproc)" --output-on-failure --timeout 300
