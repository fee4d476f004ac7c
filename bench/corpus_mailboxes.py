#!/usr/bin/env python3
"""The bench's mailboxes from the training folders of the public mail corpus (spam-1, easy-ham-1
and hard-ham-1, never the others), taken over and over in order until COUNT messages:

    corpus_mailboxes.py DATA COUNT mbox OUT             one mbox
    corpus_mailboxes.py DATA COUNT maildir OUT          one Maildir, a file a message in new/
    corpus_mailboxes.py DATA COUNT split SPAM HAM       the spam into one mbox, the ham into another

In an mbox every message gets a postmark line where its file has none, and a blank line after it;
in a Maildir a message loses the mbox's postmark line."""
import os
import sys

POSTMARK = b"From corpus@example.org  Thu Aug 22 13:17:22 2002\n"


def training_files(data):
    """(is_spam, path) of every message of the training folders, folder by folder, by name."""
    files = []
    for folder in ("spam-1", "easy-ham-1", "hard-ham-1"):
        names = sorted(n for n in os.listdir(os.path.join(data, folder)) if n.endswith(".txt"))
        files += [(folder == "spam-1", os.path.join(data, folder, n)) for n in names]
    return files


def append_to_mbox(mbox, message):
    if not message.startswith(b"From "):
        mbox.write(POSTMARK)
    mbox.write(message)
    if not message.endswith(b"\n"):
        mbox.write(b"\n")
    mbox.write(b"\n")


def main(data, count, mode, *outs):
    files = training_files(data)
    taken = [files[i % len(files)] for i in range(int(count))]
    if mode == "mbox":
        with open(outs[0], "wb") as mbox:
            for _, path in taken:
                append_to_mbox(mbox, open(path, "rb").read())
    elif mode == "maildir":
        for sub in ("new", "cur", "tmp"):
            os.makedirs(os.path.join(outs[0], sub), exist_ok=True)
        for i, (_, path) in enumerate(taken):
            message = open(path, "rb").read()
            if message.startswith(b"From "):
                message = message[message.find(b"\n") + 1:]
            with open(os.path.join(outs[0], "new", "%07d.bench:2," % i), "wb") as out:
                out.write(message)
    elif mode == "split":
        with open(outs[0], "wb") as spam, open(outs[1], "wb") as ham:
            for is_spam, path in taken:
                append_to_mbox(spam if is_spam else ham, open(path, "rb").read())
    else:
        sys.exit("corpus_mailboxes.py: unknown mode " + mode)


if __name__ == "__main__":
    main(*sys.argv[1:])
