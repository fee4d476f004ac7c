# GMime and GLib for the Windows build: DLLs cross-built from Debian's sources by
# scripts/mingw-gmime.sh into a cache outside the tree (scripts/deps.sh all builds it), found here
# through pkg-config. -DTARVISK_MINGW_GMIME=PREFIX names another prefix; without it the script
# names the cache of the versions installed now, at every configure.
include(${PROJECT_SOURCE_DIR}/cmake/MingwPrefix.cmake)
tarvisk_mingw_prefix(TARVISK_MINGW_GMIME mingw-gmime.sh GMime)
# pkg_check_modules keeps what it found in the cache; a new prefix (new versions, a new recipe)
# must be looked up afresh.
if(NOT "${TARVISK_MINGW_GMIME}" STREQUAL "${TARVISK_MINGW_GMIME_SEEN}")
    unset(__pkg_config_checked_GMIME CACHE)
    set(TARVISK_MINGW_GMIME_SEEN ${TARVISK_MINGW_GMIME} CACHE INTERNAL "The prefix that GMime was last found in")
endif()
# Only that prefix and Debian's MinGW zlib: never the build machine's own libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${TARVISK_MINGW_GMIME}/lib/pkgconfig:/usr/${TARVISK_MINGW_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The DLLs that a program reading mail needs beside it.
set(TARVISK_MAIL_DLLS libgmime-3.0-0.dll libgio-2.0-0.dll libgobject-2.0-0.dll libglib-2.0-0.dll
                      libgmodule-2.0-0.dll zlib1.dll)
list(TRANSFORM TARVISK_MAIL_DLLS PREPEND ${TARVISK_MINGW_GMIME}/bin/ OUTPUT_VARIABLE TARVISK_MAIL_DLL_PATHS)

# tarvisk_copy_mail_dlls(TARGET FOLDER): the DLLs copied into FOLDER whenever TARGET is built.
function(tarvisk_copy_mail_dlls target folder)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TARVISK_MAIL_DLL_PATHS} ${folder}
                       VERBATIM)
endfunction()

# The programs link statically, as the plug-in and the editor do, but with -static the linker would
# look for static GMime and GLib libraries: the pkg-config target names the DLLs' import libraries
# by path instead.
function(tarvisk_link_mail_import_libraries target)
    set(paths)
    foreach(name ${GMIME_LIBRARIES})
        set(path ${TARVISK_MINGW_GMIME}/lib/lib${name}.dll.a)
        if(NOT EXISTS ${path})
            message(FATAL_ERROR "GMime for Windows: no import library ${path}")
        endif()
        list(APPEND paths ${path})
    endforeach()
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES ${paths})
endfunction()
