#!/usr/bin/env bash
# Compares the learner with Debian's bogofilter, a Bayesian mail filter, on the training folders of
# the public mail corpus (scripts/corpus.sh), in the learner's own ten folds (the spam grouped by its
# registered sender domain, the ham dealt out by message). Both see only what the plug-in sees: each
# message cut to its From and Subject headers, as the learner read them. bogofilter is trained
# afresh on each fold's training part and scores its held-out part; its curve comes from one
# threshold over all the held-out scores. The learner's comes from --max-ham-rate, a cut on its own
# pooled held-out scores. Prints spam caught at the ham rates of the learner's curve (0.1, 0.2, 0.5,
# 1%) and the learner's lead as a ratio.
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

# One mbox per fold and part: the training spam and ham of each fold, and its held-out mail.
printf 'spamicity_formats=%%0.12e, %%0.12e, %%0.12e\n' >"$work/bogofilter.cf"
last=$(cut -f1 "$work/folds.tsv" | sort -n | tail -1)
awk -F '\t' -v dir="$work" -v last="$last" '
    function put(file) { printf "From learner Thu Jan  1 00:00:00 2002\nFrom: %s\nSubject: %s\n\n", $4, $3 >> file }
    {
        for (f = 0; f <= last; ++f) {
            if ($1 == f) { put(dir "/test" f ".mbox"); print $2 >> (dir "/labels" f) }
            else { put(dir "/train" f "." $2 ".mbox") }
        }
    }' "$work/folds.tsv"
: >"$work/scores.txt"
for f in $(seq 0 "$last"); do
    db=$work/db$f
    mkdir "$db"
    bogofilter -c "$work/bogofilter.cf" -d "$db" -s -M <"$work/train$f.spam.mbox"
    bogofilter -c "$work/bogofilter.cf" -d "$db" -n -M <"$work/train$f.ham.mbox"
    # Its exit status tells the last message's verdict (1 for ham), so the count of verdicts is checked.
    bogofilter -c "$work/bogofilter.cf" -d "$db" -M -v <"$work/test$f.mbox" >"$work/verdicts$f" || true
    if [[ $(grep -c 'spamicity=' "$work/verdicts$f") -ne $(wc -l <"$work/labels$f") ]]; then
        echo "learn-compare: bogofilter scored $(grep -c 'spamicity=' "$work/verdicts$f") of the $(wc -l <"$work/labels$f") messages of fold $f" >&2
        exit 1
    fi
    sed -E 's/.*spamicity=([^,]+),.*/\1/' "$work/verdicts$f" | paste "$work/labels$f" - >>"$work/scores.txt"
done

# For each ham rate of the learner's curve: the most spam scored above the highest ham score that still leaves at most
# floor(rate x ham) ham above it (ties at the cut are not flagged).
sort -t $'\t' -k2,2gr "$work/scores.txt" | awk -F '\t' -v learner="$work/learner.txt" '
    { label[NR] = $1; score[NR] = $2; if ($1 == "ham") ham++; else spam++ }
    END {
        while ((getline line < learner) > 0) {
            split(line, v, " ")
            rates[++count] = v[1]
            learned[v[1]] = v[2]
        }
        printf "%-16s %-22s %-22s %-16s %s\n", "ham flagged", "bogofilter", "learner", "difference", "ratio"
        for (r = 1; r <= count; ++r) {
            limit = int(rates[r] / 100 * ham + 1e-9)
            seen = 0; caught = 0; cut = -1
            for (i = 1; i <= NR; ++i) {
                if (label[i] == "ham" && ++seen > limit) { cut = score[i]; break }
            }
            for (i = 1; i <= NR; ++i) if (label[i] == "spam" && score[i] > cut) ++caught
            printf "%-16s %3d of %d  %5.1f%%     %3d of %d  %5.1f%%     %+5.1f points     %.2f\n",
                rates[r] "% (" limit ")", caught, spam, 100 * caught / spam,
                learned[rates[r]], spam, 100 * learned[rates[r]] / spam, 100 * (learned[rates[r]] - caught) / spam,
                caught ? learned[rates[r]] / caught : 0
        }
    }'
