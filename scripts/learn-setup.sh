# Sourced by scripts/learn-report.sh and scripts/learn-compare.sh once root is set: the corpus's
# folder in data, and a work folder, removed on exit, holding both rule files with the header alone
# in $work/empty for the learner to start from.
data=$("$root/scripts/corpus.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/empty"
for name in subject.rls sender.rls; do
    printf '# Quorvantis Anti-Spam plug-in for The Bat! [File format v0.01.00]\r\n' >"$work/empty/$name"
done
