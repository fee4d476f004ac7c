#!/usr/bin/env bash
# Builds the plug-in and tarvisk-host and scores the example mailbox with the example rules,
# printing one row per message. Installs what is missing first (as root).
# Usage: scripts/demo.sh [tarvisk-host options, e.g. --threshold 50]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh native

cmake --preset linux >/dev/null
cmake --build --preset linux --target tarvisk_client >/dev/null

client=build/linux/client
exec "$client/tarvisk-host" --threshold 50 "$@" \
    examples/mail/inbox.mbox examples/mail/message*.eml examples/mail/maildir
