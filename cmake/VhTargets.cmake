# Helpers that turn the folder layout into targets, so adding a source file needs no edit here.

# The standard headers that most of the core's and the test kit's sources include. Read for every
# source, they were half of its parse time; precompiled, once for each library. A compiler cache
# serves no object built with them, so builds with one (several work trees) leave this off.
set(VH_PRECOMPILED_HEADERS
    <algorithm> <array> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <memory> <optional>
    <span> <string> <string_view> <utility> <vector>)
# GCC 12 reads the string copies inlined from a precompiled header as out of bounds (the same
# sources built without one are clean): there its array-bounds warning stays a warning.
# A target given FROM uses that target's header, built with the same flags.
function(vh_precompile_headers target)
    if(VH_PCH)
        if(ARGC GREATER 1)
            target_precompile_headers(${target} REUSE_FROM ${ARGV1})
        else()
            target_precompile_headers(${target} PRIVATE ${VH_PRECOMPILED_HEADERS})
        endif()
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-error=array-bounds)
        endif()
    endif()
endfunction()

# The core's folders share their flags, so one header serves them all; the platform layer, which
# alone sees the backends' headers and flags, builds its own.
function(vh_core_pch)
    if(VH_PCH)
        add_library(vh_core_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
        target_include_directories(vh_core_pch PUBLIC ${CMAKE_SOURCE_DIR})
        target_compile_options(vh_core_pch PRIVATE ${VH_SANITIZED_CODE_OPTIONS})
        target_link_libraries(vh_core_pch PUBLIC PkgConfig::NETTLE PkgConfig::SDL2 ZLIB::ZLIB Threads::Threads)
        vh_precompile_headers(vh_core_pch)
    endif()
endfunction()

# With VH_UNITY, the core's and the test kit's sources are compiled in groups of eight (in the order
# of their folders): each group reads the headers they share once, and the core builds in three
# fifths of the time it takes source by source. Builds with a compiler cache (where one changed file
# would rebuild its group) leave it off. A source whose file-local names (constants, helpers) repeat
# those of a source grouped with it is compiled on its own, as listed here; a new clash shows as a
# redefinition in a "unity_<n>_cxx.cxx" of a build with -DVH_UNITY=ON, and its file joins the list.
set(VH_UNITY_SKIP
    app/movie_gump.cpp app/options.cpp comms/chat_windows.cpp comms/escalate_gump.cpp comms/gm_chat_gump.cpp
    comms/help_index.cpp comms/messenger_compose.cpp comms/messenger_gump.cpp comms/messenger_lists.cpp
    comms/messenger_messages.cpp data/data_files.cpp data/def_table.cpp data/map.cpp data/map_view.cpp
    gump/text_popup_gump.cpp gumps/character/bill_gump.cpp gumps/character/container_gump.cpp
    gumps/character/course_gump.cpp gumps/character/fighting_style_gump.cpp gumps/character/icon_gump.cpp
    gumps/character/name_label_gump.cpp gumps/character/option_rows.cpp gumps/character/options_gump.cpp
    gumps/character/paperdoll_gump.cpp gumps/character/popup_menu_gump.cpp gumps/character/radar_gump.cpp
    gumps/character/shop_gump.cpp gumps/character/skill_gump.cpp gumps/character/spellbook_gump.cpp
    gumps/character/status_gump.cpp gumps/character/string_query_gump.cpp gumps/login/server_list_gump.cpp
    gumps/login/splash_gump.cpp gumps/social/book_gump.cpp gumps/social/bulletin_board_gump.cpp
    gumps/social/damage_numbers.cpp gumps/social/generic_gump.cpp gumps/social/journal_gump.cpp
    gumps/social/mahjong_pieces.cpp gumps/social/mahjong_text_gump.cpp gumps/social/party_gump.cpp
    gumps/social/profile_gump.cpp gumps/social/speech_line_gump.cpp gumps/social/tips_gump.cpp
    housing/house_design_grid.cpp housing/house_design_tools.cpp housing/house_designer.cpp net/message_writer.cpp
    platform/silent_midi_output.cpp render/ascii_fonts.cpp testkit/audiokit/layer3_writer.cpp
    testkit/datakit/demo_figures.cpp testkit/datakit/edge_art.cpp testkit/datakit/font_writer.cpp
    testkit/datakit/house_design_files.cpp testkit/datakit/install_sets.cpp testkit/datakit/messenger_art.cpp
    testkit/datakit/object_info_art.cpp testkit/datakit/options_art.cpp testkit/datakit/overview_art.cpp
    testkit/datakit/paperdoll_art.cpp testkit/datakit/social_art.cpp testkit/datakit/spellbook_art.cpp
    testkit/datakit/text_window_art.cpp testkit/datakit/trade_art.cpp testkit/fakeshard/demo_gump.cpp
    testkit/fakeshard/demo_house.cpp testkit/fakeshard/demo_mahjong.cpp testkit/fakeshard/demo_spells.cpp
    testkit/fakeshard/demo_texts.cpp testkit/fakeshard/demo_words.cpp testkit/fakeshard/demo_world.cpp
    testkit/fakeshard/link_service.cpp world/movement/walk_queue.cpp)
function(vh_unity target)
    if(VH_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        foreach(skip IN LISTS VH_UNITY_SKIP)
            set_source_files_properties(${CMAKE_SOURCE_DIR}/${skip} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endforeach()
    endif()
endfunction()

# Creates vh_<folder> as an OBJECT library of the folder's .cpp files; sets OUT to its name, or empty.
function(vh_object_library folder out)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    # Platform sources that the build's choice of backends leaves out (see VH_EXCLUDED_SOURCES).
    foreach(excluded IN LISTS VH_EXCLUDED_SOURCES)
        list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${excluded})
    endforeach()
    if(NOT srcs)
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "/" "_" name "vh_${folder}")
    add_library(${name} OBJECT ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${VH_SANITIZED_CODE_OPTIONS})
    if(folder STREQUAL "platform")
        vh_precompile_headers(${name})
    else()
        vh_precompile_headers(${name} vh_core_pch)
    endif()
    target_link_libraries(${name} PUBLIC PkgConfig::NETTLE PkgConfig::SDL2 ZLIB::ZLIB Threads::Threads)
    # Only the platform layer sees the backends' headers (and their compile flags).
    if(folder STREQUAL "platform")
        target_link_libraries(${name} PRIVATE ${VH_BACKEND_LIBRARIES})
    endif()
    vh_unity(${name})
    set(${out} ${name} PARENT_SCOPE)
endfunction()

# One executable per tools/<name>/ folder.
function(vh_tools)
    file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*)
    foreach(dir IN LISTS dirs)
        if(IS_DIRECTORY ${dir})
            get_filename_component(name ${dir} NAME)
            file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
            if(srcs)
                add_executable(${name} ${srcs})
                target_link_libraries(${name} PRIVATE vhtestkit vhcore)
            endif()
        endif()
    endforeach()
endfunction()

# Writes the compiled units of test program EXE: its test files (SRCS) in groups of up to eight, each
# file inside a namespace of its own after the headers it includes. Compiled one by one, a test file
# spent most of its time on the same GoogleTest and GoogleMock code as every other: grouped, the
# test code builds in a third of the time (less under the sanitizers). The namespace keeps a file's
# helpers, constants and using-directives its own, as they were in a unit of their own; the headers
# come first so that none of them is read inside it (each is read once). A unit is written again
# when a test file changes, as its includes may have. A file that must declare at the top level
# (VH_TESTS_ON_THEIR_OWN), or that adds to a namespace which a header of the tests opens (found
# here, so that a new fixture header needs no entry), is compiled on its own. Sets OUT to the units
# and those files.
set(VH_TESTS_ON_THEIR_OWN
    # replaces the global operator new and delete
    tests/data/data_files_test.cpp
    # its peer class is the decoder's friend by its global name
    tests/audio/mpeg_audio_decoder_test.cpp)
function(vh_test_units exe srcs out)
    set(units "")
    set(content "")
    set(count 0)
    set(own "")
    # Inside a unit's namespace, a file's "namespace x {" would open a namespace apart from the
    # header's x, where the header's names are not found.
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.h)
    set(header_namespaces "")
    foreach(h IN LISTS headers)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${h})
        file(STRINGS ${h} opened REGEX "^namespace [A-Za-z_][A-Za-z0-9_:]* *{")
        foreach(line IN LISTS opened)
            string(REGEX REPLACE "^namespace ([A-Za-z0-9_:]+).*" "\\1" ns "${line}")
            list(APPEND header_namespaces ${ns})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES header_namespaces)
    foreach(t IN LISTS srcs)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${t})
        if(rel IN_LIST VH_TESTS_ON_THEIR_OWN)
            list(APPEND own ${t})
            continue()
        endif()
        file(STRINGS ${t} opened REGEX "^namespace [A-Za-z_][A-Za-z0-9_:]* *{")
        foreach(line IN LISTS opened)
            string(REGEX REPLACE "^namespace ([A-Za-z0-9_:]+).*" "\\1" ns "${line}")
            if(ns IN_LIST header_namespaces)
                list(APPEND own ${t})
                break()
            endif()
        endforeach()
    endforeach()
    list(REMOVE_ITEM srcs ${own})
    list(LENGTH srcs total)
    foreach(t IN LISTS srcs)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${t})
        get_filename_component(dir ${t} DIRECTORY)
        get_filename_component(stem ${t} NAME_WE)
        file(STRINGS ${t} includes REGEX "^#include ")
        foreach(line IN LISTS includes)
            # A header beside the test file is named by its full path: the unit lives elsewhere.
            set(beside "")
            if(line MATCHES "^#include \"([^\"]+)\"")
                set(beside "${dir}/${CMAKE_MATCH_1}")
            endif()
            if(beside AND EXISTS "${beside}")
                string(APPEND content "#include \"${beside}\"\n")
            else()
                string(APPEND content "${line}\n")
            endif()
        endforeach()
        string(APPEND content "namespace vh_unit_${stem} {\n#include \"${t}\"\n} // namespace vh_unit_${stem}\n\n")
        math(EXPR count "${count} + 1")
        math(EXPR left "${total} - ${count}")
        math(EXPR full "${count} % 8")
        if(full EQUAL 0 OR left EQUAL 0)
            list(LENGTH units n)
            set(unit "${CMAKE_BINARY_DIR}/test_units/${exe}_${n}.cpp")
            file(GENERATE OUTPUT ${unit} CONTENT "// Generated by vh_test_units (cmake/VhTargets.cmake).\n${content}")
            list(APPEND units ${unit})
            set(content "")
        endif()
    endforeach()
    set(${out} ${units} ${own} PARENT_SCOPE)
endfunction()

# One GoogleTest program per tests/<folder>/ (nested folders joined with '_'), labelled by folder.
function(vh_tests)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
    set(groups)
    foreach(t IN LISTS tests)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${t})
        get_filename_component(group ${rel} DIRECTORY)
        string(REPLACE "/" "_" group "${group}")
        # Tests that open real windows get a program of their own, run one at a time (below).
        if(t MATCHES "_display_test\\.cpp$")
            set(group "${group}_display")
        endif()
        list(APPEND groups ${group})
        list(APPEND srcs_${group} ${t})
    endforeach()
    list(REMOVE_DUPLICATES groups)
    # Test code is built for debugging: at -O2 every assertion's expansion is optimised, which took a
    # third more compile time than -Og, for programs that run for seconds. The code under test, the
    # test kit included, keeps the build's own level.
    set(test_options $<$<CONFIG:RelWithDebInfo>:-Og> ${VH_HARNESS_CODE_OPTIONS})
    set(test_definitions VH_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VH_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # Linked into every test program; compiled once.
    add_library(vh_test_marker_namespace OBJECT ${CMAKE_SOURCE_DIR}/tests/own_marker_namespace.cpp)
    target_link_libraries(vh_test_marker_namespace PRIVATE vhcore GTest::gtest)
    target_compile_options(vh_test_marker_namespace PRIVATE ${test_options})
    # With VH_PCH, one precompiled header serves every test program: GoogleTest, GoogleMock and the
    # standard headers, read by each unit, are built once with the flags that all of them share.
    if(VH_PCH)
        add_library(vh_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
        target_link_libraries(vh_test_pch PRIVATE vhtestkit vhcore GTest::gmock GTest::gtest)
        target_compile_options(vh_test_pch PRIVATE ${test_options})
        target_compile_definitions(vh_test_pch PRIVATE ${test_definitions})
        target_precompile_headers(vh_test_pch PRIVATE ${VH_PRECOMPILED_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(vh_test_pch PRIVATE -Wno-error=array-bounds)
        endif()
    endif()
    foreach(group IN LISTS groups)
        set(exe test_${group})
        vh_test_units(${exe} "${srcs_${group}}" units)
        add_executable(${exe} ${units} $<TARGET_OBJECTS:vh_test_marker_namespace>)
        # The test files are listed too, for editors; those in units are compiled through them.
        set(in_units ${srcs_${group}})
        list(REMOVE_ITEM in_units ${units})
        target_sources(${exe} PRIVATE ${in_units})
        set_source_files_properties(${in_units} PROPERTIES HEADER_FILE_ONLY ON)
        target_link_libraries(${exe} PRIVATE vhtestkit vhcore GTest::gmock GTest::gtest_main)
        target_compile_options(${exe} PRIVATE ${test_options})
        if(VH_PCH)
            target_precompile_headers(${exe} REUSE_FROM vh_test_pch)
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(${exe} PRIVATE -Wno-error=array-bounds)
            endif()
        endif()
        # Some tests run the client itself, or the test shard.
        add_dependencies(${exe} vhclient)
        if(TARGET testshard)
            add_dependencies(${exe} testshard)
        endif()
        # Tests that write the demo install copy its MP3 track.
        if(TARGET vh_demo_music)
            add_dependencies(${exe} vh_demo_music)
        endif()
        target_compile_definitions(${exe} PRIVATE ${test_definitions})
        # Windows on one display take focus and input from each other, so tests that open real windows
        # never run at the same time. The client process tests draw on no display; each runs a client and
        # a test shard, and they wait on them with deadlines, so two of them run at once (the "clients"
        # slots of tests/ctest_resources.json, which the test presets name): one at a time, they made the
        # longest chain of a run, and under the sanitizers most of its time.
        set(lock "")
        if(group MATCHES "_display$")
            set(lock RESOURCE_LOCK x11_display)
        elseif(group STREQUAL "main")
            set(lock RESOURCE_GROUPS clients:1)
        endif()
        # A suite's cost (the order in which ctest starts them, until it has measured times of its own)
        # is its number of tests; suites that wait for the display or a client, and the soak, weigh
        # more, so that a long chain of them never starts while the rest are finishing.
        set(weight 1)
        if(lock OR group STREQUAL "soak")
            set(weight 20)
        endif()
        # The environment every test runs in (headless SDL, leak suppressions) is set by the test presets.
        vh_add_test_suites(${exe} "${group}." ${weight} LABELS ${group} ${lock})
    endforeach()
endfunction()

# Registers one ctest test per GoogleTest suite of EXE, named PREFIX and the suite, with the given test
# properties and a cost of WEIGHT for each of its tests. A suite runs in one process, so what its
# fixture builds once (SetUpTestSuite, the data kit's cached files) serves all its tests, and the
# suite pays a process start-up once; under the sanitizers both cost more than most tests. The suites
# are listed when ctest starts, as gtest's own discovery does, and again whenever the program has
# been rebuilt.
function(vh_add_test_suites exe prefix weight)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites_include.cmake")
    set(scanner "${CMAKE_SOURCE_DIR}/cmake/VhListSuites.cmake")
    set(workdir "${CMAKE_CURRENT_BINARY_DIR}")
    set(properties "${ARGN}")
    set(program "$<TARGET_FILE:${exe}>")
    string(CONFIGURE [=[
set(VH_EXE [==[@program@]==])
set(VH_OUT [==[@list_file@]==])
if(EXISTS "${VH_EXE}")
    if(NOT EXISTS "${VH_OUT}" OR NOT "${VH_OUT}" IS_NEWER_THAN "${VH_EXE}"
       OR NOT "${VH_OUT}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
       OR NOT "${VH_OUT}" IS_NEWER_THAN [==[@scanner@]==])
        set(VH_PREFIX [==[@prefix@]==])
        set(VH_WEIGHT @weight@)
        set(VH_WORKDIR [==[@workdir@]==])
        set(VH_PROPERTIES [==[@properties@]==])
        include([==[@scanner@]==])
    endif()
    include("${VH_OUT}")
else()
    add_test(@exe@_NOT_BUILT @exe@_NOT_BUILT)
endif()
]=] content @ONLY)
    file(GENERATE OUTPUT "${include_file}" CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# One benchmark program per bench/*_bench.cpp; each also runs once, briefly, as a smoke test.
function(vh_benchmarks)
    file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
    # bench/bench_main.cpp gives each benchmark process a marker namespace of its own; compiled once.
    add_library(vh_bench_main OBJECT ${CMAKE_SOURCE_DIR}/bench/bench_main.cpp)
    target_link_libraries(vh_bench_main PRIVATE vhtestkit vhcore benchmark::benchmark)
    foreach(b IN LISTS benches)
        get_filename_component(name ${b} NAME_WE)
        add_executable(${name} ${b} $<TARGET_OBJECTS:vh_bench_main>)
        target_link_libraries(${name} PRIVATE vhtestkit vhcore benchmark::benchmark)
        if(VH_TESTS)
            add_test(NAME bench_smoke_${name} COMMAND ${name} --benchmark_min_time=0.001)
            set_tests_properties(bench_smoke_${name} PROPERTIES LABELS bench)
        endif()
    endforeach()
endfunction()

# Without libFuzzer, each fuzz target is linked with a small driver that replays its saved inputs
# (fuzz/corpus/<name>/) so that every ordinary test run checks them.
function(vh_fuzz_replays)
    file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
    # The driver is compiled once for all the targets.
    if(NOT VH_FUZZ)
        add_library(vh_fuzz_replay_main OBJECT ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
        target_compile_options(vh_fuzz_replay_main PRIVATE ${VH_HARNESS_CODE_OPTIONS})
    endif()
    foreach(f IN LISTS targets)
        get_filename_component(name ${f} NAME_WE)
        if(NOT VH_FUZZ)
            add_executable(${name} ${f} $<TARGET_OBJECTS:vh_fuzz_replay_main>)
            target_link_libraries(${name} PRIVATE vhtestkit vhcore)
            target_compile_options(${name} PRIVATE ${VH_HARNESS_CODE_OPTIONS})
        endif()
        add_test(NAME fuzz_replay_${name} COMMAND ${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
        # A replay can take a while under the sanitizers: it starts among the first (see vh_tests).
        set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz COST 20)
    endforeach()
endfunction()

function(vh_fuzzers)
    file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
    foreach(f IN LISTS targets)
        get_filename_component(name ${f} NAME_WE)
        add_executable(${name} ${f} ${CMAKE_SOURCE_DIR}/fuzz/sanitizer_options.cpp)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name} PRIVATE vhtestkit vhcore)
    endforeach()
endfunction()
