#!/usr/bin/env bash
# Runs a Windows program under Wine without a desktop: wine-run.sh [--prefix DIR] PROGRAM [ARGS...]
#
# The prefix (default: $WINEPREFIX, else ./wineprefix) is created on first use, once, under a lock,
# so that parallel test runs do not race to initialise it. Without a DISPLAY the program runs under
# its own xvfb-run; scripts/test.sh starts one shared Xvfb instead and exports its DISPLAY.
set -euo pipefail

prefix=${WINEPREFIX:-$PWD/wineprefix}
if [[ ${1:-} == --prefix ]]; then
    prefix=$2
    shift 2
fi
[[ $# -ge 1 ]] || { echo "usage: $0 [--prefix DIR] PROGRAM [ARGS...]" >&2; exit 2; }

mkdir -p "$prefix"
export WINEPREFIX=$(cd "$prefix" && pwd)
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs, ever: nothing here needs .NET or the HTML engine.
export WINEDLLOVERRIDES="mscoree,mshtml="

with_display() {
    if [[ -n ${DISPLAY:-} ]]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1024x768x24" "$@"
    fi
}

(
    flock 9
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        with_display wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
) 9>"$WINEPREFIX.lock"

# wine's own console chatter goes to stderr; the program's output and exit code pass through.
with_display wine "$@"
