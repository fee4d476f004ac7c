#!/usr/bin/env bash
# Saves a PNG of each tab of the editor's window and of its Test, Check, Import, Learn and Statistics windows: runs the window test's
# Screenshots case and photographs the screen each time the test says a picture is ready.
#   screenshots.sh EMULATOR... TEST_PROGRAM OUTPUT_FOLDER
set -euo pipefail
if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
args=("$@")
count=${#args[@]}
out=${args[count - 1]}
program=${args[count - 2]}
emulator=("${args[@]:0:count-2}")

mkdir -p "$out"
rm -f "$out"/*.ready "$out"/*.png
export TARVISK_SCREENSHOT_DIR="Z:${out//\//\\}"
"${emulator[@]}" "$program" --gtest_filter=EditorWindowTest.Screenshots &
pid=$!
taken=0
while kill -0 "$pid" 2>/dev/null; do
    for ready in "$out"/*.ready; do
        [[ -e $ready ]] || continue
        name=${ready%.ready}
        # The test wrote the window's place as WIDTHxHEIGHT+LEFT+TOP.
        import -window root -crop "$(tr -d '\r\n' <"$ready")" +repage "$name.part.png"
        mv "$name.part.png" "$name.png"
        rm -f "$ready"
        taken=$((taken + 1))
    done
    sleep 0.2
done
wait "$pid"
echo "screenshots: $taken saved in $out"
[[ $taken -eq 7 ]]
