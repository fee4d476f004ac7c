#!/usr/bin/env bash
# Compares the learner with Debian's bogofilter, a Bayesian mail filter, on the training folders of
# the public mail corpus (scripts/corpus.sh), in the learner's own ten folds (the spam grouped by its
# registered sender domain, the ham dealt out by message). Both see only what the plug-in sees: each
# message cut to its From and Subject headers, as the learner read them. bogofilter is trained
# afresh on each fold's training part and scores its held-out part; its curve comes from one
# threshold over all the held-out scores. The learner's comes from --max-ham-rate, a cut on its own
# pooled held-out scores. Prints spam caught at the ham rates of the learner's curve (0.1, 0.2, 0.5,
# 1%) and the learner's lead as a ratio; then bogofilter once more with the From cut to the address
# that a sender rule sees (from the last "<"), without the display name, for what that name is worth.
# Usage: scripts/learn-compare.sh   (needs the linux build and bogofilter: apt-get install bogofilter)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
host=$root/build/linux/client/tarvisk-host
command -v bogofilter >/dev/null || { echo "learn-compare: bogofilter is needed (apt-get install bogofilter)" >&2; exit 1; }
[[ -x $host ]] || { echo "learn-compare: build first (cmake --preset linux && cmake --build --preset linux)" >&2; exit 1; }
# shellcheck source=scripts/learn-setup.sh
source "$root/scripts/learn-setup.sh"
"$host" --learn --rules "$work/empty" --out "$work/learned" --folds "$work/folds.tsv" \
    --spam "$data"/spam-1/*.txt --ham "$data"/easy-ham-1/*.txt "$data"/hard-ham-1/*.txt >"$work/report.txt"
sed -n '/as --max-ham-rate chooses/,/^$/p' "$work/report.txt" | grep -E '^ +[0-9.]+ ' >"$work/learner.txt"
printf 'spamicity_formats=%%0.12e, %%0.12e, %%0.12e\n' >"$work/bogofilter.cf"
last=$(cut -f1 "$work/folds.tsv" | sort -n | tail -1)

# bogofilter trained and scored in every fold on the From that the awk expression from gives for
# the sender field ($4); writes "label<TAB>score" per held-out message to the file named.
bogofilter_folds() {
    local from=$1 scores=$2 dir
    dir=$(mktemp -d "$work/bogofilter.XXXXXX")
    # One mbox per fold and part: the training spam and ham of each fold, and its held-out mail.
    awk -F '\t' -v dir="$dir" -v last="$last" '
        function address(s,    at) { at = match(s, /<[^<]*$/); if (!at) return s; s = substr(s, at + 1); sub(/>.*/, "", s); return s }
        function put(file) { printf "From learner Thu Jan  1 00:00:00 2002\nFrom: %s\nSubject: %s\n\n", '"$from"', $3 >> file }
        {
            for (f = 0; f <= last; ++f) {
                if ($1 == f) { put(dir "/test" f ".mbox"); print $2 >> (dir "/labels" f) }
                else { put(dir "/train" f "." $2 ".mbox") }
            }
        }' "$work/folds.tsv"
    : >"$scores"
    for f in $(seq 0 "$last"); do
        mkdir "$dir/db$f"
        bogofilter -c "$work/bogofilter.cf" -d "$dir/db$f" -s -M <"$dir/train$f.spam.mbox"
        bogofilter -c "$work/bogofilter.cf" -d "$dir/db$f" -n -M <"$dir/train$f.ham.mbox"
        # Its exit status tells the last message's verdict (1 for ham), so the count of verdicts is checked.
        bogofilter -c "$work/bogofilter.cf" -d "$dir/db$f" -M -v <"$dir/test$f.mbox" >"$dir/verdicts$f" || true
        if [[ $(grep -c 'spamicity=' "$dir/verdicts$f") -ne $(wc -l <"$dir/labels$f") ]]; then
            echo "learn-compare: bogofilter scored $(grep -c 'spamicity=' "$dir/verdicts$f") of the $(wc -l <"$dir/labels$f") messages of fold $f" >&2
            exit 1
        fi
        sed -E 's/.*spamicity=([^,]+),.*/\1/' "$dir/verdicts$f" | paste "$dir/labels$f" - >>"$scores"
    done
}
bogofilter_folds '$4' "$work/scores.txt"
bogofilter_folds 'address($4)' "$work/scores-address.txt"

# For each ham rate of the learner's curve: the most spam scored above the highest ham score that
# still leaves at most floor(rate x ham) ham above it (ties at the cut are not flagged).
caught_at_rates() {
    sort -t $'\t' -k2,2gr "$1" | awk -F '\t' -v learner="$work/learner.txt" '
        { label[NR] = $1; score[NR] = $2; if ($1 == "ham") ham++; else spam++ }
        END {
            while ((getline line < learner) > 0) {
                split(line, v, " ")
                limit = int(v[1] / 100 * ham + 1e-9)
                seen = 0; caught = 0; cut = -1
                for (i = 1; i <= NR; ++i) {
                    if (label[i] == "ham" && ++seen > limit) { cut = score[i]; break }
                }
                for (i = 1; i <= NR; ++i) if (label[i] == "spam" && score[i] > cut) ++caught
                print v[1], limit, caught, spam, v[2]
            }
        }'
}
caught_at_rates "$work/scores.txt" >"$work/whole.txt"
caught_at_rates "$work/scores-address.txt" | cut -d' ' -f3 >"$work/address.txt"
paste -d' ' "$work/whole.txt" "$work/address.txt" | awk '
    BEGIN { printf "%-16s %-22s %-22s %-16s %-7s %s\n", "ham flagged", "bogofilter", "learner", "difference", "ratio", "bogofilter on the address alone" }
    {
        rate = $1; limit = $2; caught = $3; spam = $4; learned = $5; address = $6
        printf "%-16s %3d of %d  %5.1f%%     %3d of %d  %5.1f%%     %+5.1f points     %-7.2f %3d of %d  %5.1f%%\n",
            rate "% (" limit ")", caught, spam, 100 * caught / spam, learned, spam, 100 * learned / spam,
            100 * (learned - caught) / spam, caught ? learned / caught : 0, address, spam, 100 * address / spam
    }'
