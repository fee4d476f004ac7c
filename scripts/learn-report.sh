#!/usr/bin/env bash
# Learns rules from the labelled training folders of the public mail corpus (scripts/corpus.sh),
# starting from empty rule files, then scores the test folders named on the command line through
# the plug-in in a client folder of its own, as a user's client would, and prints what reached 100.
# Usage: scripts/learn-report.sh SPAM_FOLDER HAM_FOLDER   (folder names inside the corpus data)
# Needs the linux build (cmake --preset linux && cmake --build --preset linux).
set -euo pipefail

[[ $# -eq 2 ]] || { echo "usage: $0 SPAM_FOLDER HAM_FOLDER" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/linux/client
data=$("$root/scripts/corpus.sh")
client=$(mktemp -d)
trap 'rm -rf "$client"' EXIT

cp "$build/tarvisk-host" "$build/Tarvisk.TBP" "$client/"
mkdir "$client/empty"
for name in subject.rls sender.rls; do
    printf '# Quorvantis Anti-Spam plug-in for The Bat! [File format v0.01.00]\r\n' >"$client/empty/$name"
done

start=$(date +%s%N)
"$client/tarvisk-host" --learn --rules "$client/empty" --out "$client/learned" \
    --spam "$data"/spam-1/*.txt --ham "$data"/easy-ham-1/*.txt "$data"/hard-ham-1/*.txt >"$client/report.txt"
end=$(date +%s%N)
grep -E 'Learning from|before, training|after, |^Proposed rules|^a message needs' "$client/report.txt"
awk -v ns=$((end - start)) 'BEGIN { printf "learning took %.1f s (wall clock, reading the mail included)\n", ns / 1e9 }'
cp "$client/learned/subject.rls" "$client/learned/sender.rls" "$client/"

for folder in "$1" "$2"; do
    summary=$("$client/tarvisk-host" --threshold 100 "$data/$folder"/*.txt 2>/dev/null | tail -1)
    scored=$(sed -E 's/^([0-9]+) messages? scored.*/\1/' <<<"$summary")
    flagged=$(sed -E 's/.*; ([0-9]+) at or above 100.*/\1/' <<<"$summary")
    awk -v f="$folder" -v n="$flagged" -v of="$scored" 'BEGIN { printf "%-12s %5d of %5d reach 100 (%.2f%%)\n", f, n, of, 100 * n / of }'
done
