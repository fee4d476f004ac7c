# The cache folder that a MinGW build script of scripts/ (mingw-gmime.sh, mingw-lbfgs.sh) names with
# --prefix for the versions installed now, into VAR unless VAR is set already (-DVAR=PREFIX names
# another); a script whose cache is not built ends the configure, saying so.
function(tarvisk_mingw_prefix var script what)
    if(${var})
        return()
    endif()
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/${script} --prefix
                    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} for Windows is not built: ${why}")
    endif()
    set(${var} ${prefix} PARENT_SCOPE)
endfunction()
