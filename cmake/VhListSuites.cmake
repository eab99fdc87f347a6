# Run by ctest, not by the build: lists the test suites of one GoogleTest program and writes a ctest
# file with one test per suite (see vh_add_test_suites in VhTargets.cmake).
#
# Expects VH_EXE (the program), VH_PREFIX (put before each suite's name), VH_WORKDIR, VH_OUT (the file
# to write), VH_PROPERTIES (test properties for every suite, as a list) and VH_WEIGHT (the cost of each
# test of a suite).

execute_process(COMMAND "${VH_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${VH_WORKDIR}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${VH_EXE} failed (${result}):\n${listing}\n${errors}")
endif()

# Suites are the lines that do not start with blanks ("Suite." or "Typed/0.  # TypeParam = int");
# tests follow them, indented. gtest_main's own greeting is neither.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
    if(line STREQUAL "" OR line MATCHES "gtest_main\\.cc")
        continue()
    elseif(line MATCHES "^ ")
        if(suite)
            math(EXPR tests_${suite_index} "${tests_${suite_index}} + 1")
        endif()
    else()
        string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
        list(LENGTH suites suite_index)
        list(APPEND suites "${suite}")
        set(tests_${suite_index} 0)
    endif()
endforeach()
if(NOT suites)
    message(FATAL_ERROR "${VH_EXE} lists no tests:\n${listing}")
endif()

set(script "")
set(index 0)
foreach(suite IN LISTS suites)
    set(name "${VH_PREFIX}${suite}")
    math(EXPR cost "${tests_${index}} * ${VH_WEIGHT}")
    string(APPEND script "add_test([==[${name}]==] [==[${VH_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${VH_WORKDIR}]==] COST ${cost}")
    foreach(property IN LISTS VH_PROPERTIES)
        string(APPEND script " [==[${property}]==]")
    endforeach()
    string(APPEND script ")\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${VH_OUT}" "${script}")
