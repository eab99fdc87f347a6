# Helpers that turn the folder layout into targets, so adding a source file needs no edit here.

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
    target_link_libraries(${name} PUBLIC PkgConfig::NETTLE PkgConfig::SDL2 ZLIB::ZLIB Threads::Threads)
    # Only the platform layer sees the backends' headers (and their compile flags).
    if(folder STREQUAL "platform")
        target_link_libraries(${name} PRIVATE ${VH_BACKEND_LIBRARIES})
    endif()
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
    foreach(group IN LISTS groups)
        set(exe test_${group})
        add_executable(${exe} ${srcs_${group}} ${CMAKE_SOURCE_DIR}/tests/own_marker_namespace.cpp)
        target_link_libraries(${exe} PRIVATE vhtestkit vhcore GTest::gmock GTest::gtest_main)
        # Some tests run the client itself, or the test shard.
        add_dependencies(${exe} vhclient)
        if(TARGET testshard)
            add_dependencies(${exe} testshard)
        endif()
        # Tests that write the demo install copy its MP3 track.
        if(TARGET vh_demo_music)
            add_dependencies(${exe} vh_demo_music)
        endif()
        target_compile_definitions(${exe} PRIVATE VH_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                  VH_BINARY_DIR="${CMAKE_BINARY_DIR}")
        # Windows on one display take focus and input from each other, so tests that open real windows
        # (and the client process tests) never run at the same time.
        set(lock "")
        if(group MATCHES "_display$" OR group STREQUAL "main")
            set(lock RESOURCE_LOCK x11_display)
        endif()
        gtest_discover_tests(${exe}
            DISCOVERY_MODE PRE_TEST
            # The environment every test runs in (headless SDL, leak suppressions) is set by the test presets.
            PROPERTIES LABELS ${group} ${lock})
    endforeach()
endfunction()

# One benchmark program per bench/*_bench.cpp; each also runs once, briefly, as a smoke test.
function(vh_benchmarks)
    file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
    foreach(b IN LISTS benches)
        get_filename_component(name ${b} NAME_WE)
        add_executable(${name} ${b})
        target_link_libraries(${name} PRIVATE vhtestkit vhcore benchmark::benchmark benchmark::benchmark_main)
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
    foreach(f IN LISTS targets)
        get_filename_component(name ${f} NAME_WE)
        if(NOT VH_FUZZ)
            add_executable(${name} ${f} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
            target_link_libraries(${name} PRIVATE vhtestkit vhcore)
        endif()
        add_test(NAME fuzz_replay_${name} COMMAND ${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
        set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz)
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
