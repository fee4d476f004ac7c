#!/usr/bin/env bash
# Runs a Windows program under Wine without a desktop: wine-run.sh [--prefix DIR] PROGRAM [ARGS...]
#
# The prefix (default: $WINEPREFIX, else ./wineprefix) is created on first use, once, under a lock,
# so that parallel test runs do not race to initialise it. Without a DISPLAY the program gets an Xvfb
# of its own; scripts/test.sh starts one shared Xvfb instead and exports its DISPLAY.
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
# Wine derives the ANSI code page from the locale: this one gives 1252, the code page of the rule
# files and of the plug-in's messages, whatever the calling shell uses.
export LC_ALL=C.UTF-8

# Runs a command with an X display: the caller's, or a private Xvfb on a display number that the
# server itself picks (-displayfd), so that programs started side by side never collide.
with_display() {
    if [[ -n ${DISPLAY:-} ]]; then
        "$@"
        return
    fi
    local fifo display status=0
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    local xvfb=$!
    read -r display <"$fifo" || true
    rm -f "$fifo"
    if [[ -z $display ]]; then
        echo "wine-run: Xvfb did not start" >&2
        return 1
    fi
    DISPLAY=":$display" "$@" || status=$?
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    return "$status"
}

(
    flock 9
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        with_display wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
) 9>"$WINEPREFIX.lock"

# wine's own console chatter goes to stderr; the program's output and exit code pass through. A
# Windows program that crashes ends with its own exception code; status 139 is wine itself killed
# by SIGSEGV, which Wine 8 does now and then as a process ends under load, so that run is made once
# more, and said so.
status=0
with_display wine "$@" || status=$?
if [[ $status -eq 139 ]]; then
    echo "wine-run: wine itself crashed (SIGSEGV); running $1 once more" >&2
    status=0
    with_display wine "$@" || status=$?
fi
exit "$status"
