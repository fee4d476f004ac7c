#!/usr/bin/env bash
# Learns rules from the labelled training folders of the public mail corpus (scripts/corpus.sh:
# spam-1, easy-ham-1 and hard-ham-1), starting from empty rule files, and prints the learner's
# table, its curve in the folds by sender domain and what it chose. Only those folders are read;
# the corpus's other folders are kept for measuring outside the project.
# Usage: scripts/learn-report.sh [LEARN OPTIONS...]   (e.g. --max-ham-rate 0.5)
# Needs the linux build (cmake --preset linux && cmake --build --preset linux).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
host=$root/build/linux/client/tarvisk-host
# shellcheck source=scripts/learn-setup.sh
source "$root/scripts/learn-setup.sh"

start=$(date +%s%N)
"$host" --learn --rules "$work/empty" --out "$work/learned" "$@" \
    --spam "$data"/spam-1/*.txt --ham "$data"/easy-ham-1/*.txt "$data"/hard-ham-1/*.txt >"$work/report.txt"
end=$(date +%s%N)
grep -E 'Learning from|before, training|after, ' "$work/report.txt"
sed -n '/as --max-ham-rate chooses/,/^$/p' "$work/report.txt"
sed -n '/^Proposed rules/,/^at /p' "$work/report.txt" | sed '$d'
awk -v ns=$((end - start)) 'BEGIN { printf "learning took %.1f s (wall clock, reading the mail included)\n", ns / 1e9 }'
