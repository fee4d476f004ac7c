#!/usr/bin/env bash
# A longer fuzz run than the test command's: scripts/fuzz.sh [seconds per target] [target regex]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
scripts/deps.sh native
cmake --preset fuzz -DTARVISK_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz ${2:+-R "$2"}
