#!/usr/bin/env bash
# Makes the mailboxes that bench/learn_bench.sh learns from: the training folders of the public mail
# corpus (scripts/corpus.sh: spam-1, easy-ham-1 and hard-ham-1, never the others), taken over and
# over in order until COUNT messages, the spam into one mbox and the ham into another. Prints the
# two paths, spam first. Inputs already made are kept, so runs one after the other read the same
# bytes.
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
    # A postmark line where a file has none, a blank line after every message.
    python3 - "$count" "$spam.part" "$ham.part" "$data" <<'PYTHON'
import os, sys
count, spam_out, ham_out, data = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
files = []
for folder in ("spam-1", "easy-ham-1", "hard-ham-1"):
    names = sorted(n for n in os.listdir(os.path.join(data, folder)) if n.endswith(".txt"))
    files += [(folder == "spam-1", os.path.join(data, folder, n)) for n in names]
with open(spam_out, "wb") as spam, open(ham_out, "wb") as ham:
    for i in range(count):
        is_spam, path = files[i % len(files)]
        mbox = spam if is_spam else ham
        message = open(path, "rb").read()
        if not message.startswith(b"From "):
            mbox.write(b"From corpus@example.org  Thu Aug 22 13:17:22 2002\n")
        mbox.write(message)
        if not message.endswith(b"\n"):
            mbox.write(b"\n")
        mbox.write(b"\n")
PYTHON
    mv "$spam.part" "$spam"
    mv "$ham.part" "$ham"
fi
echo "$spam"
echo "$ham"
