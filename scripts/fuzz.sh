#!/usr/bin/env bash
# A longer fuzz run than the test command's, the targets side by side where cores allow:
# scripts/fuzz.sh [seconds per target] [target regex]
# JOBS=N runs at most N targets at once (default: one per core); each target takes one core.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
jobs=${JOBS:-$(nproc)}
scripts/deps.sh native
cmake --preset fuzz -DTARVISK_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs" ${2:+-R "$2"}
