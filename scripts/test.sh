#!/usr/bin/env bash
# Builds and runs every test: the native suite (g++), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), bounded fuzz runs, the public mail corpus scored whole, and
# the Windows build under Wine. Installs what is missing.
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

# Real mail that nobody here wrote: every message of the public corpus, none skipped.
if [[ ! " ${failed[*]} " =~ " linux " ]]; then
    echo "== corpus"
    scripts/score-corpus.sh build/linux || failed+=("corpus")
fi

# The Windows programs run under Wine, which needs an X display for its windows and dialogs: one
# Xvfb serves every test program, rather than one xvfb-run each.
start_xvfb() {
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    local display
    read -r display <"$fifo" || true
    rm -f "$fifo"
    # Without a display of our own each program falls back to its own xvfb-run.
    [[ -n $display ]] && export DISPLAY=":$display"
}
stop_xvfb() {
    [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null || true
}
if [[ -z ${DISPLAY:-} ]]; then
    trap stop_xvfb EXIT
    start_xvfb
fi
run_preset windows
# The user's package, so that a green run leaves dist/ ready to hand out.
if [[ ! " ${failed[*]} " =~ " windows " ]]; then
    cmake --build --preset windows --target dist >/dev/null || failed+=("windows package")
fi

if [[ ${#failed[@]} -ne 0 ]]; then
    echo "test: FAILED in ${failed[*]}" >&2
    exit 1
fi
echo "test: all suites passed"
