#!/usr/bin/env bash
# Peak memory and time of tarvisk-host scoring one large mbox of ordinary messages: the messages of
# the public mail corpus (scripts/corpus.sh), written over and over into an mbox of SIZE MiB in a
# temporary folder, scored with the example rules in a client folder of its own. Run by hand; the
# mbox and the folder are removed at the end.
# Usage: bench/host_memory.sh [SIZE_MIB] [BUILD_DIR]     (defaults: 500, build/linux)
set -euo pipefail
cd "$(dirname "$0")/.."

size_mib=${1:-500}
build=${2:-build/linux}
data=$(scripts/corpus.sh)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/client/tarvisk-host" "$build/client/Tarvisk.TBP" examples/subject.rls examples/sender.rls "$work/"

# One pass over the corpus as an mbox: a postmark line where a file has none, a blank line after
# every message.
for file in "$data"/*/*.txt; do
    head -c 5 "$file" | grep -q '^From ' || echo 'From corpus@example.org  Thu Aug 22 13:17:22 2002'
    cat "$file"
    [[ -z $(tail -c 1 "$file") ]] || echo
    echo
done >"$work/pass.mbox"
pass_bytes=$(stat -c %s "$work/pass.mbox")
: >"$work/big.mbox"
while (($(stat -c %s "$work/big.mbox") < size_mib * 1024 * 1024)); do
    cat "$work/pass.mbox" >>"$work/big.mbox"
done
bytes=$(stat -c %s "$work/big.mbox")

status=0
/usr/bin/time -f '%e %M' -o "$work/time" "$work/tarvisk-host" "$work/big.mbox" >"$work/out" 2>"$work/err" ||
    status=$?
read -r seconds kib <"$work/time"
echo "host_memory: $((bytes / 1024 / 1024)) MiB mbox ($((pass_bytes / 1024 / 1024)) MiB corpus pass repeated)"
echo "host_memory: $(tail -n 1 "$work/out"); exit status $status"
echo "host_memory: $seconds s, peak memory $(((kib + 1023) / 1024)) MiB"
[[ -s $work/err ]] && head -n 5 "$work/err"
exit $status
