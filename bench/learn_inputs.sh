#!/usr/bin/env bash
# Makes the mailboxes that bench/learn_bench.sh learns from: the training folders of the public mail
# corpus (scripts/corpus.sh: spam-1, easy-ham-1 and hard-ham-1, never the others), taken over and
# over in order until COUNT messages, the spam into one mbox and the ham into another
# (bench/corpus_mailboxes.py). Prints the two paths, spam first. Inputs already made are kept, so
# runs one after the other read the same bytes.
# Usage: bench/learn_inputs.sh COUNT [FOLDER]     (default folder: /tmp/tarvisk-learn-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:?usage: bench/learn_inputs.sh COUNT [FOLDER]}
root=${2:-/tmp/tarvisk-learn-bench}
data=$(scripts/corpus.sh)
spam=$root/spam-$count.mbox
ham=$root/ham-$count.mbox
mkdir -p "$root"

if [[ ! -f $spam || ! -f $ham ]]; then
    python3 bench/corpus_mailboxes.py "$data" "$count" split "$spam.part" "$ham.part"
    mv "$spam.part" "$spam"
    mv "$ham.part" "$ham"
fi
echo "$spam"
echo "$ham"
