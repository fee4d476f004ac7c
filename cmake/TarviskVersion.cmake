# The version texts of both programs and the package, all made from project(VERSION): the major
# number, then the minor number in two digits ("0.02"), then the patch in two or four digits.
function(tarvisk_zero_padded out value width)
    string(LENGTH "${value}" length)
    set(text "${value}")
    while(length LESS width)
        string(PREPEND text "0")
        math(EXPR length "${length} + 1")
    endwhile()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

tarvisk_zero_padded(minor2 ${PROJECT_VERSION_MINOR} 2)
tarvisk_zero_padded(TARVISK_VERSION_PATCH2 ${PROJECT_VERSION_PATCH} 2)
tarvisk_zero_padded(TARVISK_VERSION_PATCH4 ${PROJECT_VERSION_PATCH} 4)
set(TARVISK_VERSION_MM "${PROJECT_VERSION_MAJOR}.${minor2}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/TarviskVersion.h.in ${PROJECT_BINARY_DIR}/generated/TarviskVersion.h @ONLY)
