#!/usr/bin/env bash
# The scoring benchmark of the Windows build under Wine: wine_bench.sh [BUILD-DIR] [REPETITIONS]
#
# Builds wine_bench and Tarvisk.TBP in the windows preset's build folder (default build/windows),
# copies wine_bench.exe into a fresh folder of its own (where it writes its rule files and log) and
# runs it there under Wine, loading the DLL from the build folder. Prints the table of
# bench/wine_bench.cpp.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
repetitions=${2:-5}

cmake --build "$build" --target wine_bench tarvisk_plugin >/dev/null
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$build/bench/wine_bench.exe" "$folder/"
cp "$build/client/Tarvisk.TBP" "$folder/plugin.dll"
cd "$folder"
"$root/cmake/wine-run.sh" --prefix "$build/wineprefix" wine_bench.exe plugin.dll "$repetitions"
