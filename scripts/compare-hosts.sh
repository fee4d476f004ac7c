#!/usr/bin/env bash
# Runs the Linux host and the Windows host (under Wine) over the same real mail and fails unless
# they agree: every scored row (score, sender, subject) and the count line, and the rule files
# that --learn writes, byte for byte. The mail is the public corpus (scripts/corpus.sh), each
# folder laid out as a plain folder of .eml files, which both hosts read file by file.
# Usage: scripts/compare-hosts.sh LINUX_CLIENT WINDOWS_CLIENT WINE_PREFIX
#   (the client folders as the builds lay them out: build/linux/client, build/windows/client)
# Exit status 77 when the Linux host has not been built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

[[ $# -eq 3 ]] || { echo "usage: $0 LINUX_CLIENT WINDOWS_CLIENT WINE_PREFIX" >&2; exit 2; }
linux=$1 windows=$2 prefix=$3
if [[ ! -x $linux/tarvisk-host ]]; then
    echo "compare-hosts: no Linux host in $linux (build the linux preset first)" >&2
    exit 77
fi
data=$("$root/scripts/corpus.sh")
folders=(spam-1 easy-ham-1 hard-ham-1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for folder in "${folders[@]}"; do
    mkdir -p "$work/mail/$folder"
    for file in "$data/$folder"/*.txt; do
        name=$(basename "$file" .txt)
        ln "$file" "$work/mail/$folder/$name.eml" 2>/dev/null || cp "$file" "$work/mail/$folder/$name.eml"
    done
done
mkdir -p "$work/rules" "$work/linux" "$work/windows" "$work/learned-linux" "$work/learned-windows"
cp "$root/examples/subject.rls" "$root/examples/sender.rls" "$work/linux/"
cp "$root/examples/subject.rls" "$root/examples/sender.rls" "$work/windows/"
cp "$linux/tarvisk-host" "$linux/Tarvisk.TBP" "$work/linux/"
cp "$windows"/*.exe "$windows"/*.dll "$windows/Tarvisk.TBP" "$work/windows/"

# The Windows host gets Windows paths: drive Z: is / under Wine.
win() { local path=${1//\//\\}; echo "Z:$path"; }
wine_host() { "$root/cmake/wine-run.sh" --prefix "$prefix" "$work/windows/tarvisk-host.exe" "$@"; }

mail_linux=() mail_windows=()
for folder in "${folders[@]}"; do
    mail_linux+=("$work/mail/$folder")
    mail_windows+=("$(win "$work/mail/$folder")")
done

failed=0
status=0
"$work/linux/tarvisk-host" --threshold 100 "${mail_linux[@]}" >"$work/rows-linux" 2>"$work/err-linux" || status=$?
wstatus=0
wine_host --threshold 100 "${mail_windows[@]}" >"$work/rows-windows" 2>"$work/err-windows" || wstatus=$?
# The first line names the plug-in's path, which differs.
tail -n +2 "$work/rows-linux" >"$work/linux.txt"
tail -n +2 "$work/rows-windows" >"$work/windows.txt"
rows=$(($(wc -l <"$work/linux.txt") - 2))
equal=$(paste -d '\n' "$work/linux.txt" "$work/windows.txt" | awk 'NR % 2 { a = $0; next } $0 == a { n++ } END { print n - 2 }')
echo "compare-hosts: ${folders[*]}: $equal of $rows rows equal; exit status $status on Linux, $wstatus on Windows"
echo "compare-hosts: $(tail -n 1 "$work/linux.txt")"
if [[ $status -ne 0 || $wstatus -ne $status ]] || ! cmp -s "$work/linux.txt" "$work/windows.txt"; then
    diff "$work/linux.txt" "$work/windows.txt" | head -n 20 >&2 || true
    head -n 10 "$work/err-linux" "$work/err-windows" >&2
    failed=1
fi

# Learning from the same mail writes the same rules.
spam=("${mail_linux[0]}") ham=("${mail_linux[@]:1}")
wspam=("${mail_windows[0]}") wham=("${mail_windows[@]:1}")
"$work/linux/tarvisk-host" --learn --rules "$work/rules" --spam "${spam[@]}" --ham "${ham[@]}" \
    --out "$work/learned-linux" >"$work/learn-linux" 2>&1 || { cat "$work/learn-linux" >&2; failed=1; }
wine_host --learn --rules "$(win "$work/rules")" --spam "${wspam[@]}" --ham "${wham[@]}" \
    --out "$(win "$work/learned-windows")" >"$work/learn-windows" 2>&1 || { cat "$work/learn-windows" >&2; failed=1; }
for file in subject.rls sender.rls; do
    if cmp -s "$work/learned-linux/$file" "$work/learned-windows/$file"; then
        echo "compare-hosts: --learn: $file identical ($(($(wc -l <"$work/learned-linux/$file") - 1)) rules)"
    else
        echo "compare-hosts: --learn: $file differs" >&2
        diff <(iconv -f CP1252 -t UTF-8 "$work/learned-linux/$file") \
            <(iconv -f CP1252 -t UTF-8 "$work/learned-windows/$file") | head -n 10 >&2 || true
        failed=1
    fi
done
exit $failed
