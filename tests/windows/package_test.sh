#!/usr/bin/env bash
# The Windows package as a user gets it: the dist target's sources archive holds the source of every
# LGPL DLL with its recipe, and its installer, run silently under Wine, installs into a client's
# folder without replacing the rule files there, refuses a folder that takes no file, and its
# uninstaller removes what it installed and leaves the rules and the log.
#   package_test.sh BUILD-DIR VERSION WINE-RUN WINE-PREFIX EXAMPLES-DIR
set -euo pipefail
build=$1 version=$2 wine_run=$3 prefix=$4 examples=$5
failed=0
fail() {
    echo "package_test: $*" >&2
    failed=1
}

cmake --build "$build" --target dist >"$build/package_test-dist.log" 2>&1 ||
    { tail -n 20 "$build/package_test-dist.log" >&2; exit 1; }
setup=$build/Tarvisk-$version-setup.exe
sources=$build/Tarvisk-$version-win32-sources.zip
[[ -f $setup ]] || fail "no installer $setup"

# The sources archive: each source package whole, the recipe and what it generates, and a README
# that names every DLL; the licence note in the package names the archive.
names=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$sources")
for entry in README.txt scripts/mingw-gmime.sh scripts/mingw-lib.sh generated/cross.txt generated/iconv.h; do
    grep -qx "\(\./\)\?$entry" <<<"$names" || fail "sources archive: no $entry"
done
for package in gmime glib2.0 gettext libffi pcre2; do
    grep -q "sources/$package/${package}_.*\.dsc$" <<<"$names" || fail "sources archive: no $package .dsc"
    grep -q "sources/$package/${package}_.*\.orig\.tar\." <<<"$names" || fail "sources archive: no $package upstream"
done
readme=$(python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(z.read(next(n for n in z.namelist() if n.endswith("README.txt"))).decode())' "$sources")
for dll in libgmime-3.0-0.dll libglib-2.0-0.dll libgobject-2.0-0.dll libgio-2.0-0.dll libgmodule-2.0-0.dll zlib1.dll; do
    grep -q "$dll" <<<"$readme" || fail "sources README does not name $dll"
done
grep -q "Tarvisk-$version-win32-sources.zip" "$build/packaging/LICENSES.txt" ||
    fail "LICENSES\\README.txt does not name the sources archive"

# The installer under Wine, into folders of a scratch drive of the prefix.
wine() { "$wine_run" --prefix "$prefix" "$@"; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unix() { echo "$scratch/$1"; }
win() { echo "Z:${scratch//\//\\}\\$1"; }

# A client with rules of its own, a backup and a log: all kept.
mkdir -p "$(unix client)"
printf 'my subject rules\r\n' >"$(unix client)/subject.rls"
printf 'my sender rules\r\n' >"$(unix client)/sender.rls"
printf 'old\r\n' >"$(unix client)/subject.rls.bak"
printf 'a@b.c\r\na . b.c\r\n' >"$(unix client)/Tarvisk.log"
wine "$setup" /S "/D=$(win client)" || fail "installer: exit status $? into a client's folder"
for file in Tarvisk.TBP TarviskGui.exe tarvisk-host.exe libgmime-3.0-0.dll zlib1.dll INSTALL.txt LICENSES/README.txt \
    Uninstall-Tarvisk.exe; do
    [[ -f $(unix client)/$file ]] || fail "installer: no $file"
done
[[ $(cat "$(unix client)/subject.rls") == $'my subject rules\r' ]] || fail "installer replaced subject.rls"
[[ $(cat "$(unix client)/sender.rls") == $'my sender rules\r' ]] || fail "installer replaced sender.rls"
start_menu=$(find "$prefix/drive_c/users" -path '*Start Menu/Programs/Tarvisk/Tarvisk rules editor.lnk' | head -n 1)
if [[ -z $start_menu ]]; then
    fail "installer: no Start menu entry"
else
    # The shortcut starts the editor in the client's folder: the working folder that it names
    # (MS-SHLLINK: the strings after the header, the item list and the link info).
    folder=$(python3 - "$start_menu" <<'EOF'
import struct, sys
d = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", d, 0x14)[0]
at = 0x4C
if flags & 1:
    at += 2 + struct.unpack_from("<H", d, at)[0]
if flags & 2:
    at += struct.unpack_from("<I", d, at)[0]
wide = flags & 0x80
for bit in (4, 8, 16):
    if flags & bit:
        n = struct.unpack_from("<H", d, at)[0] * (2 if wide else 1)
        if bit == 16:
            print(d[at + 2:at + 2 + n].decode("utf-16-le" if wide else "latin-1").rstrip("\0"))
        at += 2 + n
EOF
)
    [[ $folder == "$(win client)" ]] || fail "the Start menu entry starts the editor in '$folder', not the client's folder"
fi
status=0
wine "$(unix client)/tarvisk-host.exe" --version >/dev/null 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "the installed host does not run (exit status $status)"

# A new folder gets the example rules.
wine "$setup" /S "/D=$(win fresh)" || fail "installer: exit status $? into a new folder"
cmp -s "$examples/subject.rls" "$(unix fresh)/subject.rls" || fail "installer: no example subject.rls in a new folder"
cmp -s "$examples/sender.rls" "$(unix fresh)/sender.rls" || fail "installer: no example sender.rls in a new folder"

# A folder that takes no file (under Wine, one of /sys) is refused, and nothing is installed.
if wine "$setup" /S '/D=Z:\sys\kernel' >/dev/null 2>&1; then
    fail "installer: a folder that cannot be written was taken"
fi
[[ ! -e /sys/kernel/Tarvisk.TBP ]] || fail "installer wrote into /sys/kernel"

# The uninstaller, run in place (_?=) so that it ends before the test looks.
wine "$(unix client)/Uninstall-Tarvisk.exe" /S "_?=$(win client)" || fail "uninstaller: exit status $?"
rm -f "$(unix client)/Uninstall-Tarvisk.exe"  # run in place, it cannot remove itself
for file in Tarvisk.TBP TarviskGui.exe tarvisk-host.exe libgmime-3.0-0.dll zlib1.dll INSTALL.txt LICENSES; do
    [[ ! -e $(unix client)/$file ]] || fail "uninstaller left $file"
done
for file in subject.rls sender.rls subject.rls.bak Tarvisk.log; do
    [[ -f $(unix client)/$file ]] || fail "uninstaller removed $file"
done
[[ $(cat "$(unix client)/subject.rls") == $'my subject rules\r' ]] || fail "uninstaller changed subject.rls"

[[ $failed -eq 0 ]] && echo "package_test: sources archive, install, refusal and uninstall as they should be"
exit "$failed"
