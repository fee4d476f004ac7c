# GoogleTest: the installed package natively; for a cross build, built from the sources that the
# distribution ships (GTEST_SOURCE_DIR), since no prebuilt MinGW library exists.
if(TARVISK_BUILD_TESTS)
    if(CMAKE_CROSSCOMPILING)
        set(GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources for cross builds")
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
        set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
        add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
        # GoogleTest 1.11 and later name these aliases itself.
        foreach(lib gtest gtest_main gmock)
            if(NOT TARGET GTest::${lib})
                add_library(GTest::${lib} ALIAS ${lib})
            endif()
        endforeach()
    else()
        find_package(GTest REQUIRED)
    endif()
    include(GoogleTest)
endif()

# tarvisk_add_test(NAME SOURCES... [LIBS lib...] [DESKTOP]): one GoogleTest suite, registered with
# CTest. DESKTOP: its tests open windows or answer message boxes, which they find by class on the one
# desktop they share, so they take turns with every other such test instead of running beside it.
function(tarvisk_add_test name)
    cmake_parse_arguments(arg "DESKTOP" "" "LIBS" ${ARGN})
    set(properties)
    if(arg_DESKTOP)
        set(properties RESOURCE_LOCK desktop)
    endif()
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main tarvisk_warnings)
    if(CMAKE_CROSSCOMPILING)
        target_link_options(${name} PRIVATE -static)
        # Wine starts slowly; discovery at build time would run every test program once more.
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                             PROPERTIES ENVIRONMENT "WINEDEBUG=-all" ${properties})
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
    endif()
endfunction()
