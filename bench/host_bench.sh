#!/usr/bin/env bash
# tarvisk-host over whole mailboxes against the floor of reading them and the plug-in's calls
# (bench/host_bench.cpp), on the corpus's training folders taken COUNT messages long, as an mbox and
# as a Maildir (bench/host_inputs.sh, kept under /tmp for the next run). Builds what it runs in the
# linux preset's folder, copies it with the example rules into a client folder of its own, and prints
# the tables of docs/performance.md's section on the host over a mailbox: on all the cores, then on two
# (taskset -c 0,1).
# Usage: bench/host_bench.sh [COUNT...]     (default: 10000 200000; REPETITIONS=3, BUILD=build/linux)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build/linux}
repetitions=${REPETITIONS:-3}
counts=("$@")
((${#counts[@]})) || counts=(10000 200000)

cmake --build "$build" --target host_bench tarvisk-host tarvisk_plugin >/dev/null
inputs=()
for count in "${counts[@]}"; do
    mapfile -t -O "${#inputs[@]}" inputs < <(bench/host_inputs.sh "$count")
done
client=$(mktemp -d)
trap 'rm -rf "$client"' EXIT
cp "$build/bench/host_bench" "$build/client/tarvisk-host" "$build/client/Tarvisk.TBP" examples/subject.rls \
    examples/sender.rls "$client/"
"$client/host_bench" --repetitions "$repetitions" "${inputs[@]}"
echo
taskset -c 0,1 "$client/host_bench" --repetitions "$repetitions" "${inputs[@]}"
