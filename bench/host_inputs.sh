#!/usr/bin/env bash
# Makes the mailboxes that bench/host_bench.sh reads: the training folders of the public mail corpus
# (scripts/corpus.sh: spam-1, easy-ham-1 and hard-ham-1, never the others), taken over and over in
# order until COUNT messages, once as an mbox and once as a Maildir. Prints the two paths. Inputs
# already made are kept, so runs one after the other read the same bytes.
# Usage: bench/host_inputs.sh COUNT [FOLDER]     (default folder: /tmp/tarvisk-host-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:?usage: bench/host_inputs.sh COUNT [FOLDER]}
root=${2:-/tmp/tarvisk-host-bench}
data=$(scripts/corpus.sh)
mbox=$root/corpus-$count.mbox
maildir=$root/corpus-$count.maildir
mkdir -p "$root"

files=()
for folder in spam-1 easy-ham-1 hard-ham-1; do
    files+=("$data/$folder/"*.txt)
done

if [[ ! -f $mbox ]]; then
    # A postmark line where a file has none, a blank line after every message.
    python3 - "$count" "$mbox.part" "${files[@]}" <<'EOF'
import sys
count, out, files = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
with open(out, "wb") as mbox:
    for i in range(count):
        data = open(files[i % len(files)], "rb").read()
        if not data.startswith(b"From "):
            mbox.write(b"From corpus@example.org  Thu Aug 22 13:17:22 2002\n")
        mbox.write(data)
        if not data.endswith(b"\n"):
            mbox.write(b"\n")
        mbox.write(b"\n")
EOF
    mv "$mbox.part" "$mbox"
fi

if [[ ! -d $maildir ]]; then
    # One file a message in new/, without the mbox's postmark line.
    python3 - "$count" "$maildir.part" "${files[@]}" <<'EOF'
import os, sys
count, out, files = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
for sub in ("new", "cur", "tmp"):
    os.makedirs(os.path.join(out, sub), exist_ok=True)
for i in range(count):
    data = open(files[i % len(files)], "rb").read()
    if data.startswith(b"From "):
        data = data[data.find(b"\n") + 1:]
    with open(os.path.join(out, "new", "%07d.bench:2," % i), "wb") as message:
        message.write(data)
EOF
    mv "$maildir.part" "$maildir"
fi
echo "$mbox"
echo "$maildir"
