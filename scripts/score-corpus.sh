#!/usr/bin/env bash
# Scores every message of every folder of the public labelled mail corpus (scripts/corpus.sh)
# through the built tarvisk-host and plug-in, with the example rules, in a client folder of its own
# so that no log is left behind. Fails when a message is skipped, the host crashes or the count of
# scored messages is not the count of files; prints each folder's time and peak memory.
# Usage: scripts/score-corpus.sh [BUILD_DIR]     (default: build/linux)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/linux}
data=$(scripts/corpus.sh)
client=$(mktemp -d)
trap 'rm -rf "$client"' EXIT
cp "$build/client/tarvisk-host" "$build/client/Tarvisk.TBP" examples/subject.rls examples/sender.rls "$client/"

failed=0
for folder in "$data"/*/; do
    name=$(basename "$folder")
    files=("$folder"*.txt)
    [[ -e ${files[0]} ]] || continue
    status=0
    /usr/bin/time -f '%e %M' -o "$client/time" "$client/tarvisk-host" --threshold 100 "${files[@]}" \
        >"$client/out" 2>"$client/err" || status=$?
    read -r seconds kib <"$client/time" || true
    count=$(tail -n 1 "$client/out")
    printf 'corpus: %-12s %5d files: %s; %s s, peak %d MiB\n' "$name" "${#files[@]}" "$count" "$seconds" \
        $(((kib + 1023) / 1024))
    if [[ $status -ne 0 || $count != "${#files[@]} messages scored;"* ]]; then
        echo "corpus: $name: exit status $status" >&2
        head -n 20 "$client/err" >&2
        failed=1
    fi
done
exit $failed
