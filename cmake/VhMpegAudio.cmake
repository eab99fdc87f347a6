# The MPEG audio decoder's test support: the reference decoder library (libmpg123, linked into the
# audio tests and the decoder benchmark only, never into vhcore or vhclient) and the test streams,
# encoded at build time from the test kit's signals with the Debian encoders.

function(vh_mpeg_reference)
    pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
    add_library(vhmpegref STATIC ${CMAKE_SOURCE_DIR}/testkit/mpegref/mpg123_reference.cpp)
    target_include_directories(vhmpegref PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(vhmpegref PUBLIC PkgConfig::MPG123)
endfunction()

# Adds the custom target vh_mpeg_fixtures; sets OUT to the folder holding the streams.
function(vh_mpeg_fixtures out)
    find_program(VH_LAME lame REQUIRED)
    find_program(VH_TWOLAME twolame REQUIRED)
    set(dir ${CMAKE_BINARY_DIR}/mpeg-fixtures)
    file(MAKE_DIRECTORY ${dir})
    set(outputs)
    # Signals: name rate channels seconds.
    set(signals
        s44_2 44100 2 3   s48_2 48000 2 3   s48_1 48000 1 3   s32_2 32000 2 3   s32_1 32000 1 3
        s22_2 22050 2 3   s24_2 24000 2 3   s16_1 16000 1 3   s8_1 8000 1 1   s44_2_6s 44100 2 6)
    list(LENGTH signals n)
    math(EXPR last "${n} - 1")
    foreach(i RANGE 0 ${last} 4)
        math(EXPR i1 "${i} + 1")
        math(EXPR i2 "${i} + 2")
        math(EXPR i3 "${i} + 3")
        list(GET signals ${i} name)
        list(GET signals ${i1} rate)
        list(GET signals ${i2} channels)
        list(GET signals ${i3} seconds)
        add_custom_command(OUTPUT ${dir}/${name}.wav
            COMMAND mpegsignal ${dir}/${name}.wav ${rate} ${channels} ${seconds}
            DEPENDS mpegsignal VERBATIM)
    endforeach()
    # Streams: file, signal, encoder and its options (comma-separated).
    set(streams
        "l3_44k_joint_128.mp3|s44_2|lame|-t,-b,128,-m,j"
        "l3_44k_stereo_vbr.mp3|s44_2|lame|-t,-V,2,-m,s"
        "l3_44k_ms_192.mp3|s44_2|lame|-t,-b,192,-m,f"
        "l3_44k_info_128.mp3|s44_2|lame|-b,128"
        "l3_48k_stereo_160.mp3|s48_2|lame|-t,-b,160,-m,s"
        "l3_32k_mono_64.mp3|s32_1|lame|-t,-b,64,-m,m"
        "l3_32k_joint_crc_96.mp3|s32_2|lame|-t,-p,-b,96,-m,j"
        "l3_22k_joint_64.mp3|s22_2|lame|-t,-b,64,-m,j"
        "l3_24k_stereo_crc_48.mp3|s24_2|lame|-t,-p,-b,48,-m,s,--resample,24"
        "l3_16k_mono_vbr.mp3|s16_1|lame|-t,-V,5,-m,m"
        "l3_8k_mono_16.mp3|s8_1|lame|-t,-b,16,-m,m"
        "l3_44k_free_96.mp3|s44_2|lame|-t,--freeformat,-b,96"
        "l3_bench_6s_128.mp3|s44_2_6s|lame|-t,-b,128,-m,j"
        "l2_44k_joint_128.mp2|s44_2|twolame|-b,128,-m,j"
        "l2_44k_stereo_256.mp2|s44_2|twolame|-b,256,-m,s"
        "l2_48k_stereo_96.mp2|s48_2|twolame|-b,96,-m,s"
        "l2_48k_mono_64_crc.mp2|s48_1|twolame|-p,-b,64,-m,m"
        "l2_32k_stereo_96.mp2|s32_2|twolame|-b,96,-m,s"
        "l2_32k_mono_192.mp2|s32_1|twolame|-b,192,-m,m"
        "l2_24k_joint_64.mp2|s24_2|twolame|-b,64,-m,j"
        "l2_16k_mono_32.mp2|s16_1|twolame|-b,32,-m,m")
    foreach(s IN LISTS streams)
        string(REPLACE "|" ";" parts "${s}")
        list(GET parts 0 file)
        list(GET parts 1 signal)
        list(GET parts 2 encoder)
        list(GET parts 3 options)
        string(REPLACE "," ";" options "${options}")
        if(encoder STREQUAL "lame")
            set(cmd ${VH_LAME} --quiet)
        else()
            set(cmd ${VH_TWOLAME} --quiet)
        endif()
        add_custom_command(OUTPUT ${dir}/${file}
            COMMAND ${cmd} ${options} ${dir}/${signal}.wav ${dir}/${file}
            DEPENDS ${dir}/${signal}.wav VERBATIM)
        list(APPEND outputs ${dir}/${file})
    endforeach()
    add_custom_target(vh_mpeg_fixtures DEPENDS ${outputs})
    set(${out} ${dir} PARENT_SCOPE)
endfunction()

# The demo's digital music track: a tune from the test kit, encoded with lame. Without lame the demo
# install simply has no digital music (every track is MIDI).
function(vh_demo_music)
    find_program(VH_LAME lame)
    set(dir ${CMAKE_BINARY_DIR}/demo-music)
    if(NOT VH_LAME OR NOT TARGET demotune)
        return()
    endif()
    file(MAKE_DIRECTORY ${dir})
    add_custom_command(OUTPUT ${dir}/theme.mp3
        COMMAND demotune ${dir}/theme.wav
        COMMAND ${VH_LAME} --quiet -b 112 -m j ${dir}/theme.wav ${dir}/theme.mp3
        DEPENDS demotune VERBATIM)
    add_custom_target(vh_demo_music ALL DEPENDS ${dir}/theme.mp3)
endfunction()
