#!/usr/bin/env bash
# tarvisk-host --learn against the floor of reading its mail (bench/learn_bench.cpp), on the corpus's
# training folders taken COUNT messages long, the spam and the ham each as an mbox
# (bench/learn_inputs.sh, kept under /tmp for the next run), on all the cores and again on two
# (taskset -c 0,1). Builds what it runs in the linux preset's folder, copies it into a client folder
# of its own, and prints the tables of docs/performance.md's section on the learner.
# Usage: bench/learn_bench.sh [COUNT...]     (default: 32500 100000; REPETITIONS=3, BUILD=build/linux)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build/linux}
repetitions=${REPETITIONS:-3}
counts=("$@")
((${#counts[@]})) || counts=(32500 100000)

cmake --build "$build" --target learn_bench tarvisk-host >/dev/null
inputs=()
for count in "${counts[@]}"; do
    mapfile -t -O "${#inputs[@]}" inputs < <(bench/learn_inputs.sh "$count")
done
client=$(mktemp -d)
trap 'rm -rf "$client"' EXIT
cp "$build/bench/learn_bench" "$build/client/tarvisk-host" "$client/"
"$client/learn_bench" --repetitions "$repetitions" "${inputs[@]}"
echo
taskset -c 0,1 "$client/learn_bench" --repetitions "$repetitions" "${inputs[@]}"
