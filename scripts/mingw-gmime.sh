#!/usr/bin/env bash
# GMime and the part of GLib it needs, cross-built for 32-bit Windows (i686-w64-mingw32) from
# Debian's own source packages, as DLLs, into a cache outside the tree. The versions are the ones of
# the GMime and GLib that the Linux host links, so both hosts read mail with the same library; the
# cache folder is named after them and is built once per machine.
#
#   scripts/mingw-gmime.sh              build the cache unless it is complete; print its folder
#   scripts/mingw-gmime.sh --prefix     print the cache folder (fails when it is not built)
#   scripts/mingw-gmime.sh --cross-file print the Meson cross file that GLib is built with, for the
#                                       package's sources archive
#
# TARVISK_MINGW_CACHE overrides the cache folder, JOBS the number of parallel jobs. Building needs
# root once (a deb-src entry and apt-get update); the packages come from scripts/deps.sh.
#
# What the build does, and why:
# - libffi, pcre2 and libintl (gettext's runtime) are built static and linked into GLib's DLLs;
#   zlib is Debian's libz-mingw-w64-dev, shipped as its zlib1.dll.
# - There is no iconv for MinGW in Debian. GLib compiles its bundled win_iconv into its own DLL
#   for g_convert; GMime gets a copy of its own (libiconv.a from the same file, public domain),
#   linked into its DLL, and a header declaring the three functions.
# - GMime's configure runs its iconv detector, which a cross build cannot: the detector is built
#   for Windows and run under Wine, and its header handed to configure.
# - Every DLL links libgcc statically, so no compiler runtime DLL ships beside them.
set -euo pipefail
me=mingw-gmime
source "$(dirname "$0")/mingw-lib.sh"

# The source package behind each library, and the installed package that tells its version.
sources=(gmime glib2.0 libffi pcre2 gettext)
declare -A version_of=([gmime]=libgmime-3.0-0 [glib2.0]=libglib2.0-0 [libffi]=libffi8
                       [pcre2]=libpcre2-8-0 [gettext]=gettext-base)
# Changes with the way this script builds, so that a changed build gets a folder of its own.
recipe=2

declare -A version=()
for source in "${sources[@]}"; do
    version[$source]=$(installed_source_version "${version_of[$source]}")
done
cache=${TARVISK_MINGW_CACHE:-$cache_root/mingw-r$recipe-gmime-${version[gmime]}-glib-${version[glib2.0]}}

# The Meson cross file for GLib, naming the cache's prefix.
cross_file() {
    local prefix=$cache/prefix static=$cache/prefix
    cat <<EOF
[binaries]
c = '$cc'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'pkg-config'

[properties]
pkg_config_libdir = ['$prefix/lib/pkgconfig', '/usr/$host/lib/pkgconfig']

[built-in options]
c_args = ['-I$static/include']
c_link_args = ['-L$static/lib', '-static-libgcc']

[host_machine]
system = 'windows'
cpu_family = 'x86'
cpu = 'i686'
endian = 'little'
EOF
}
if [[ ${1:-} == --cross-file ]]; then
    cross_file
    exit 0
fi
mingw_cache_open "$@"

jobs=${JOBS:-$(nproc)}
# The static helper libraries go into the prefix too: they are linked into the DLLs, and GLib's
# pkg-config files name libffi and pcre2.
static=$prefix
mkdir -p "$prefix/lib/pkgconfig"

# GMime and GLib are fetched at exactly the Linux host's versions. A helper library may be at a
# version whose source the archive no longer serves (a security update): then the newest version
# the archive does serve is taken, and the notes record which.
fetch_source() {
    local s=$1 v
    local candidates=("${version[$s]}")
    if [[ $s != gmime && $s != glib2.0 ]]; then
        candidates+=($(apt-cache showsrc "$s" | sed -n 's/^Version: //p' | sort -u -r -V))
    fi
    for v in "${candidates[@]}"; do
        if download_source "$s" "$v"; then
            version[$s]=$v
            return
        fi
    done
    echo "$me: no source of $s could be fetched ($build/fetch-$s.log):" >&2
    tail -n 10 "$build/fetch-$s.log" >&2
    exit 1
}

stage_fetch() {
    log "fetching ${sources[*]}"
    add_source_entries gmime
    local s
    for s in "${sources[@]}"; do
        fetch_source "$s"
    done
    for s in "${sources[@]}"; do
        unpack_source "$s"
    done
}

# Static libraries for the helpers, all cross-compiled with the same compiler.
configure_static() { # NAME SOURCE-FOLDER [CONFIGURE ARGS...]
    local name=$1 folder=$2
    shift 2
    mkdir -p "$build/$name"
    cd "$build/$name"
    run "$name-configure" "$folder/configure" --host=$host --prefix="$static" CC=$cc \
        --enable-static --disable-shared "$@"
}

stage_libffi() {
    log libffi
    configure_static libffi "$src/libffi" --disable-docs --disable-multi-os-directory
    run libffi-make make -j"$jobs"
    run libffi-install make install
}

stage_pcre2() {
    log pcre2
    # PCRE2_STATIC: its own test programs link against the static library.
    configure_static pcre2 "$src/pcre2" --disable-pcre2-16 --disable-pcre2-32 CPPFLAGS=-DPCRE2_STATIC
    run pcre2-make make -j"$jobs"
    run pcre2-install make install
}

stage_libintl() {
    log libintl
    configure_static gettext "$src/gettext/gettext-runtime" --disable-java --disable-csharp \
        --disable-libasprintf --disable-threads --without-libiconv-prefix am_cv_func_iconv=no
    run libintl-make make -j"$jobs" -C intl
    run libintl-install make -C intl install
}

stage_iconv() {
    log "iconv for GMime (win_iconv)"
    run iconv-compile $cc -O2 -c "$src/glib2.0/glib/win_iconv.c" -o "$build/win_iconv.o"
    run iconv-archive $host-ar rcs "$static/lib/libiconv.a" "$build/win_iconv.o"
    cat >"$static/include/iconv.h" <<'EOF'
/* The iconv functions of win_iconv (from GLib's sources), for GMime. */
#ifndef TARVISK_WIN_ICONV_H
#define TARVISK_WIN_ICONV_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef void *iconv_t;
iconv_t iconv_open(const char *tocode, const char *fromcode);
int iconv_close(iconv_t cd);
size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft);
#ifdef __cplusplus
}
#endif
#endif
EOF
}

stage_glib() {
    log "glib (DLLs)"
    cross_file >"$build/cross.txt"
    cd "$src/glib2.0"
    run glib-setup meson setup "$build/glib" --cross-file "$build/cross.txt" --prefix="$prefix" \
        --libdir=lib --buildtype=release --default-library=shared --wrap-mode=nodownload \
        -Dtests=false -Dinstalled_tests=false -Dman=false -Dgtk_doc=false -Dnls=disabled \
        -Dselinux=disabled -Dxattr=false -Dlibmount=disabled -Dlibelf=disabled -Ddtrace=false \
        -Dsystemtap=false -Dsysprof=disabled -Dglib_debug=disabled
    run glib-build ninja -C "$build/glib" -j"$jobs"
    run glib-install ninja -C "$build/glib" install
    # libintl is inside libglib-2.0-0.dll; with -lintl in its flags libtool would build GMime
    # static only.
    sed -i 's/ -lintl//' "$prefix/lib/pkgconfig/glib-2.0.pc"
}

stage_iconv_detect() {
    log "GMime's iconv detector, under Wine"
    mkdir -p "$build/iconv-detect"
    cd "$build/iconv-detect"
    run iconv-detect-compile $cc -O2 -static -I"$static/include" -o iconv-detect.exe \
        "$src/gmime/iconv-detect.c" "$static/lib/libiconv.a"
    WINEPREFIX=$build/wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        run iconv-detect-run wine iconv-detect.exe
    [[ -s iconv-detect.h ]] || { echo "mingw-gmime: the iconv detector wrote nothing" >&2; exit 1; }
}

stage_gmime() {
    log "gmime (DLL)"
    cd "$src/gmime"
    touch ChangeLog # Debian's sources have none, as its own build notes
    [[ -x configure ]] || run gmime-autoreconf env NOCONFIGURE=1 autoreconf -fi
    mkdir -p "$build/gmime"
    cd "$build/gmime"
    cp "$build/iconv-detect/iconv-detect.h" .
    # zlib and iconv through LIBS: a DLL needs them at link time, and libtool puts no static
    # archive into a DLL, so the iconv archive goes to the linker directly.
    run gmime-configure "$src/gmime/configure" --host=$host --prefix="$prefix" CC=$cc \
        --enable-shared --disable-static --disable-crypto --without-libidn --disable-introspection \
        --disable-vala --disable-gtk-doc CPPFLAGS="-I$static/include" LDFLAGS="-static-libgcc" \
        LIBS="-Wl,$static/lib/libiconv.a -lz" ac_cv_have_iconv_detect_h=yes
    run gmime-make-util make -j"$jobs" -C util
    run gmime-make make -j"$jobs" -C gmime
    run gmime-install make -C gmime install
    run gmime-install-pc make install-pkgconfigDATA
    cp "/usr/$host/lib/zlib1.dll" "$prefix/bin/"
}

# The licence of each library that the package ships or links, from its own sources, for dist/.
stage_licences() {
    local licences=$cache/licences
    cp "$src/gmime/COPYING" "$licences/GMime.txt"
    cp "$src/glib2.0/COPYING" "$licences/GLib.txt"
    cp "$src/gettext/gettext-runtime/intl/COPYING.LIB" "$licences/libintl.txt"
    cp "$src/libffi/LICENSE" "$licences/libffi.txt"
    cp "$src/pcre2/LICENCE" "$licences/PCRE2.txt"
    sed -n '1,/^ \*\/$/p' "$src/glib2.0/glib/win_iconv.c" >"$licences/win_iconv.txt"
    cp /usr/share/doc/libz-mingw-w64/copyright "$licences/zlib.txt"
}

# What the package's licence notes name: each library's version and the Debian source package it
# was built from (kept in sources/, as downloaded).
stage_record() {
    local s
    for s in "${sources[@]}"; do
        echo "$s ${version[$s]}"
    done >"$cache/VERSIONS"
    echo "zlib $(installed_source_version libz-mingw-w64-dev)" >>"$cache/VERSIONS"
}

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:/usr/$host/lib/pkgconfig
unset PKG_CONFIG_PATH
for stage in fetch libffi pcre2 libintl iconv glib iconv_detect gmime licences record; do
    "stage_$stage"
done
mingw_cache_close
