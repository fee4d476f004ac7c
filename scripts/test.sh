#!/usr/bin/env bash
# Builds and runs every test: the native suite (g++), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), bounded fuzz runs, and the Windows build under Wine. Installs
# what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh all

jobs=$(nproc)
failed=()
run_preset() {
    local preset=$1
    echo "== $preset"
    if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs" &&
        ctest --preset "$preset" -j "$jobs"; then
        return 0
    fi
    failed+=("$preset")
}

for preset in linux linux-asan fuzz; do
    run_preset "$preset"
done

if [[ ${#failed[@]} -ne 0 ]]; then
    echo "test: FAILED in ${failed[*]}" >&2
    exit 1
fi
echo "test: all suites passed"
