#!/usr/bin/env bash
# Makes again the pictures that docs/ shows, into docs/images/: PNG screenshots of the editor under
# Wine and Xvfb (its two tabs and its Test, Check, Import, Learn and Statistics windows, Learn and
# Statistics with their charts; taken by the window test's Screenshots case), and the charts that
# tarvisk-host draws as SVG: --stats --plot on the example mail with the example rules, and
# --learn --plot on the corpus's training folders (spam-1, easy-ham-1 and hard-ham-1; fetched by
# scripts/corpus.sh). Run it when the windows or the charts change.
# Usage: scripts/screenshots.sh   (needs what scripts/deps.sh all installs; builds both presets)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
images=$root/docs/images
mkdir -p "$images"

cmake --preset linux >/dev/null
cmake --build --preset linux -j4 --target tarvisk_client >/dev/null
host=$root/build/linux/client/tarvisk-host
# From the top of the tree, so that the chart names the inputs as a reader of the docs would type them.
(cd "$root" && "$host" --stats --rules examples --plot docs/images/stats-example.svg \
    examples/mail/inbox.mbox examples/mail/maildir >/dev/null)
# shellcheck source=scripts/learn-setup.sh
source "$root/scripts/learn-setup.sh"
"$host" --learn --rules "$work/empty" --out "$work/learned" --plot "$images/learn-corpus.svg" \
    --spam "$data"/spam-1/*.txt --ham "$data"/easy-ham-1/*.txt "$data"/hard-ham-1/*.txt >/dev/null

cmake --preset windows >/dev/null
cmake --build --preset windows -j4 --target editor_window_test >/dev/null
shots=$work/screenshots
"$root/tests/editor/win32/screenshots.sh" "$root/cmake/wine-run.sh" --prefix "$root/build/windows/wineprefix" \
    "$root/build/windows/tests/editor/editor_window_test.exe" "$shots"
for name in subject sender test check import learn stats; do
    cp "$shots/$name.png" "$images/$name.png"
done
echo "screenshots: docs/images/ holds $(find "$images" -name '*.png' | wc -l) PNG and $(find "$images" -name '*.svg' | wc -l) SVG pictures"
