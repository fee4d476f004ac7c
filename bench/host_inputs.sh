#!/usr/bin/env bash
# Makes the mailboxes that bench/host_bench.sh reads: the training folders of the public mail corpus
# (scripts/corpus.sh: spam-1, easy-ham-1 and hard-ham-1, never the others), taken over and over in
# order until COUNT messages, once as an mbox and once as a Maildir (bench/corpus_mailboxes.py).
# Prints the two paths. Inputs already made are kept, so runs one after the other read the same
# bytes.
# Usage: bench/host_inputs.sh COUNT [FOLDER]     (default folder: /tmp/tarvisk-host-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:?usage: bench/host_inputs.sh COUNT [FOLDER]}
root=${2:-/tmp/tarvisk-host-bench}
data=$(scripts/corpus.sh)
mbox=$root/corpus-$count.mbox
maildir=$root/corpus-$count.maildir
mkdir -p "$root"

if [[ ! -f $mbox ]]; then
    python3 bench/corpus_mailboxes.py "$data" "$count" mbox "$mbox.part"
    mv "$mbox.part" "$mbox"
fi
if [[ ! -d $maildir ]]; then
    python3 bench/corpus_mailboxes.py "$data" "$count" maildir "$maildir.part"
    mv "$maildir.part" "$maildir"
fi
echo "$mbox"
echo "$maildir"
