#!/usr/bin/env bash
# liblbfgs, the learner's solver, cross-built for 32-bit Windows (i686-w64-mingw32) from Debian's
# own source package, at the version of the liblbfgs-dev that the Linux build links, as a static
# library and its header, into a cache outside the tree named after that version and built once
# per machine.
#
#   scripts/mingw-lbfgs.sh           build the cache unless it is complete; print its folder
#   scripts/mingw-lbfgs.sh --prefix  print the cache folder (fails when it is not built)
#
# TARVISK_MINGW_LBFGS_CACHE overrides the cache folder. Building needs root once (a deb-src entry
# and apt-get update); the packages come from scripts/deps.sh.
#
# The learner must write the same rules on Linux and on Windows, so this build computes what
# Debian's build of the same source computes, bit for bit:
# - Debian configures it without --enable-sse2, so without USE_SSE: the plain loops of
#   arithmetic_ansi.h, in double precision (lbfgs.h's default LBFGS_FLOAT 64). Its config.h defines
#   nothing that lbfgs.c reads, so the one compile of lbfgs.c below is the whole build.
# - Its configure puts -O3 -ffast-math before Debian's -O2 (the later -O wins). Fast-math changes
#   roundings (a division by a value used twice becomes a multiplication by its reciprocal, ...),
#   so this build is compiled with it too, by the same GCC.
# - -msse2 -mfpmath=sse: doubles on SSE2, rounding as on x86-64, not on the x87 unit at a wider
#   precision; -ffp-contract=off: no fused multiply-add, which x86-64 without -march lacks.
set -euo pipefail
me=mingw-lbfgs
source "$(dirname "$0")/mingw-lib.sh"

# Changes with the way this script builds, so that a changed build gets a folder of its own.
recipe=1
version=$(installed_source_version liblbfgs-dev)
cache=${TARVISK_MINGW_LBFGS_CACHE:-$cache_root/mingw-lbfgs-r$recipe-$version}
mingw_cache_open "$@"

log "fetching liblbfgs $version"
add_source_entries liblbfgs
download_source liblbfgs "$version" || {
    echo "$me: no source of liblbfgs $version could be fetched ($build/fetch-liblbfgs.log):" >&2
    tail -n 10 "$build/fetch-liblbfgs.log" >&2
    exit 1
}
unpack_source liblbfgs

log "liblbfgs (static)"
lbfgs=$src/liblbfgs
run lbfgs-compile $cc -O3 -ffast-math -O2 -Wall -msse2 -mfpmath=sse -ffp-contract=off \
    -I"$lbfgs/include" -c "$lbfgs/lib/lbfgs.c" -o "$build/lbfgs.o"
run lbfgs-archive $host-ar rcs "$prefix/lib/liblbfgs.a" "$build/lbfgs.o"
cp "$lbfgs/include/lbfgs.h" "$prefix/include/"
cp "$lbfgs/COPYING" "$cache/licences/liblbfgs.txt"
echo "liblbfgs $version" >"$cache/VERSIONS"
mingw_cache_close
