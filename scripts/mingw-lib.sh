# Sourced by the scripts that cross-build libraries for 32-bit Windows (i686-w64-mingw32) from
# Debian's own source packages into caches outside the tree, one folder per set of versions and
# recipe, built once per machine: scripts/mingw-gmime.sh and scripts/mingw-lbfgs.sh.
#
# The sourcing script sets `me` (the name its messages begin with) first; then, once it knows its
# cache folder, `cache`, and calls mingw_cache_open with its own arguments. A cache folder holds
# prefix/ (what the build uses), sources/ (the source packages as downloaded), licences/, VERSIONS
# and, once complete, .complete.

host=i686-w64-mingw32
# The C libraries use the compiler's win32 thread model: GLib brings its own threads on the Windows
# API, and this model's runtime needs no threads DLL.
cc=$host-gcc-win32

fail() {
    echo "$me: $*" >&2
    exit 1
}
log() { echo "$me: $(date +%T) $*" >&2; }

# installed_source_version PACKAGE: the version of the source package behind an installed package.
installed_source_version() {
    local v
    # One line per installed architecture (wine brings i386 copies): the same version on each.
    v=$(dpkg-query -W -f='${source:Version}\n' "$1" 2>/dev/null | head -n 1) || true
    [[ -n $v ]] || fail "$1 is not installed (scripts/deps.sh installs it)"
    echo "$v"
}

# The folder that every cache folder goes into.
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tarvisk

# mingw_cache_open [--prefix]: with --prefix, print the cache's prefix and exit (fail when it is not
# built); without, print it and exit when the cache is complete, and otherwise start the build in a
# cache folder made anew, with work/src and work/build in it (src, build, prefix).
mingw_cache_open() {
    prefix=$cache/prefix
    if [[ ${1:-} == --prefix ]]; then
        [[ -f $cache/.complete ]] || fail "$cache is not built (run scripts/$me.sh)"
        echo "$prefix"
        exit 0
    fi
    if [[ -f $cache/.complete ]]; then
        echo "$prefix"
        exit 0
    fi
    [[ $(id -u) -eq 0 ]] || fail "run as root once to build $cache"
    work=$cache/work
    src=$work/src
    build=$work/build
    rm -rf "$cache"
    mkdir -p "$src" "$build" "$prefix/include" "$prefix/lib" "$cache/licences"
    started=$(date +%s)
}

# run NAME COMMAND...: the command's output goes to a log of its own, shown only when it fails.
run() {
    local name=$1
    shift
    if ! "$@" >"$build/$name.log" 2>&1; then
        echo "$me: $name failed ($build/$name.log):" >&2
        tail -n 30 "$build/$name.log" >&2
        exit 1
    fi
}

# add_source_entries SOURCE: a deb-src entry for every Debian archive that apt already reads
# binaries from, so that the sources come from the same place as the packages; SOURCE is a source
# package that apt must then know.
add_source_entries() {
    local list=/etc/apt/sources.list.d/tarvisk-deb-src.sources
    if [[ -f $list || -f ${list%.sources}.list ]]; then
        # Written by an earlier run; apt's lists may still lack the sources.
        [[ -n $(apt-cache showsrc "$1" 2>/dev/null) ]] || apt-get update -qq
        return
    fi
    local entries=""
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        entries+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
                        /(^|\n)Types:[^\n]*deb([ \n]|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
                       /etc/apt/sources.list.d/debian.sources)
    fi
    if [[ -f /etc/apt/sources.list ]]; then
        local line
        while read -r line; do
            entries+=$'\n'"$(awk '{ $1 = "deb-src"; print }' <<<"$line")"
        done < <(grep -E '^deb[[:space:]]' /etc/apt/sources.list || true)
    fi
    [[ -n ${entries//[[:space:]]/} ]] || fail "no Debian archive in apt's sources"
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        printf '%s\n' "$entries" >"$list"
    else
        printf '%s\n' "$entries" >"${list%.sources}.list"
    fi
    apt-get update -qq
}

# download_source SOURCE VERSION: the source package into $src; fails quietly (its log kept) when the
# archive does not serve that version.
download_source() {
    if (cd "$src" && apt-get source --download-only "$1=$2") >"$build/fetch-$1.log" 2>&1; then
        return 0
    fi
    rm -f "$src/${1}_"*
    return 1
}

# unpack_source SOURCE: the downloaded package unpacked into $src/SOURCE, and kept as downloaded in
# the cache's sources/SOURCE.
unpack_source() {
    (cd "$src" && run "unpack-$1" dpkg-source --no-check -x "$(ls "${1}"_*.dsc)" "$1")
    mkdir -p "$cache/sources/$1"
    cp "$src"/"${1}"_* "$cache/sources/$1/"
}

# mingw_cache_close: the build's work folder removed and the cache marked complete; prints the prefix.
mingw_cache_close() {
    rm -rf "$work"
    touch "$cache/.complete"
    log "built $cache in $(($(date +%s) - started)) s"
    echo "$prefix"
}
