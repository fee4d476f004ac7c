#!/usr/bin/env bash
# Runs the Linux host and the Windows host (under Wine) over the same real mail and fails unless
# they agree: every scored row (score, sender, subject) and the count line, the output of every
# other mode, and the rule files that --import and --learn write, byte for byte. The mail is the public corpus (scripts/corpus.sh), each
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
# Every folder is scored with the example rules, as scripts/score-corpus.sh does; learning uses the
# training folders alone.
folders=()
for folder in "$data"/*/; do
    folders+=("$(basename "$folder")")
done
training=(spam-1 easy-ham-1 hard-ham-1)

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

# Every other mode on the same input, run from the same folder with the same relative paths (a
# folder named with its closing slash, so that both hosts name its files alike): the whole output
# after the first line, which names the plug-in's path. --check gets rule files with faults in.
mkdir -p "$work/checked"
cp "$root/examples/subject.rls" "$root/examples/sender.rls" "$work/checked/"
printf 'Contains\x84\xc5\x03spam\x84\xc5\x030\x84\xc5\x0320\r\n1\x84\xc5\x03\xc3\xa9\x84\xc5\x030\x84\xc5\x03\r\n' \
    >>"$work/checked/subject.rls"
cp "$root/tests/importers/fixtures/"* "$work/"
modes=(
    "explain:--explain mail/hard-ham-1/"
    "stats:--stats --threshold 50 mail/hard-ham-1/ mail/spam-1/"
    "csv:--stats --csv mail/spam-1/"
    "check:--check --rules checked/"
    "import:--import msgFilterRules.dat spam.sieve user_prefs --out imported-SYSTEM"
)
for entry in "${modes[@]}"; do
    name=${entry%%:*}
    read -r -a arguments <<<"${entry#*:}"
    s=0 ws=0
    # Standard output only: Wine has words of its own for standard error.
    (cd "$work" && "$work/linux/tarvisk-host" "${arguments[@]//SYSTEM/linux}" >"$work/$name-linux" 2>/dev/null) || s=$?
    (cd "$work" && wine_host "${arguments[@]//SYSTEM/windows}" >"$work/$name-windows" 2>/dev/null) || ws=$?
    sed -i 's/imported-linux/imported-SYSTEM/g' "$work/$name-linux"
    # Each host joins the folder and its files with its own system's separator.
    sed -i 's/imported-windows/imported-SYSTEM/g; s|imported-SYSTEM\\|imported-SYSTEM/|g' "$work/$name-windows"
    if [[ $s -eq $ws ]] && cmp -s <(tail -n +2 "$work/$name-linux") <(tail -n +2 "$work/$name-windows"); then
        echo "compare-hosts: $name: the same $(wc -l <"$work/$name-linux") lines, exit status $s"
    else
        echo "compare-hosts: $name differs (exit status $s on Linux, $ws on Windows)" >&2
        diff <(tail -n +2 "$work/$name-linux") <(tail -n +2 "$work/$name-windows") | head -n 10 >&2 || true
        failed=1
    fi
done
for file in subject.rls sender.rls; do
    cmp -s "$work/imported-linux/$file" "$work/imported-windows/$file" ||
        { echo "compare-hosts: --import: $file differs" >&2; failed=1; }
done

# Learning from the same mail writes the same rules.
spam=("$work/mail/${training[0]}") ham=() wspam=("$(win "$work/mail/${training[0]}")") wham=()
for folder in "${training[@]:1}"; do
    ham+=("$work/mail/$folder")
    wham+=("$(win "$work/mail/$folder")")
done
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
