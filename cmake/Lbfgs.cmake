# liblbfgs, the learner's solver, as the imported target Lbfgs::lbfgs (#include <lbfgs.h>).
# Natively Debian's liblbfgs-dev (scripts/deps.sh installs it). For Windows a static library, so no
# DLL ships with it, cross-built from Debian's source of the same version by scripts/mingw-lbfgs.sh
# into a cache outside the tree (scripts/deps.sh all builds it) to compute the same bits as the
# Linux library. -DTARVISK_MINGW_LBFGS=PREFIX names another prefix; without it the script names the
# cache of the version installed now, at every configure.
if(WIN32)
    include(${PROJECT_SOURCE_DIR}/cmake/MingwPrefix.cmake)
    tarvisk_mingw_prefix(TARVISK_MINGW_LBFGS mingw-lbfgs.sh liblbfgs)
    set(lbfgs_header_dir ${TARVISK_MINGW_LBFGS}/include)
    set(lbfgs_library ${TARVISK_MINGW_LBFGS}/lib/liblbfgs.a)
    if(NOT EXISTS ${lbfgs_header_dir}/lbfgs.h OR NOT EXISTS ${lbfgs_library})
        message(FATAL_ERROR "liblbfgs for Windows: no lbfgs.h and liblbfgs.a in ${TARVISK_MINGW_LBFGS}")
    endif()
else()
    find_path(LBFGS_INCLUDE_DIR lbfgs.h)
    find_library(LBFGS_LIBRARY lbfgs)
    if(NOT LBFGS_INCLUDE_DIR OR NOT LBFGS_LIBRARY)
        message(FATAL_ERROR "liblbfgs is not installed (scripts/deps.sh installs liblbfgs-dev)")
    endif()
    set(lbfgs_header_dir ${LBFGS_INCLUDE_DIR})
    set(lbfgs_library ${LBFGS_LIBRARY})
endif()
add_library(Lbfgs::lbfgs UNKNOWN IMPORTED)
set_target_properties(Lbfgs::lbfgs PROPERTIES IMPORTED_LOCATION ${lbfgs_library}
                                              INTERFACE_INCLUDE_DIRECTORIES ${lbfgs_header_dir})
