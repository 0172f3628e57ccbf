# Sanitizer and fuzzing builds, each in a build folder of its own (scripts/sanitize.sh,
# scripts/fuzz.sh). Everything compiled here is instrumented, JUCE's module sources
# and the plug-ins included; the prebuilt Debian libraries are not.
#
#   QUENDAL_SANITIZER=address  AddressSanitizer with UndefinedBehaviorSanitizer
#   QUENDAL_SANITIZER=thread   ThreadSanitizer
#   QUENDAL_BUILD_FUZZERS=ON   adds libFuzzer's coverage to everything (address only)
#                              and builds the targets in fuzz/

set (QUENDAL_SANITIZER "" CACHE STRING "Instrument the whole build: address (with undefined) or thread")
option (QUENDAL_BUILD_FUZZERS "Build the libFuzzer targets in fuzz/ (clang, with QUENDAL_SANITIZER=address)" OFF)

set (QUENDAL_SANITIZER_FLAGS "")

if (QUENDAL_SANITIZER STREQUAL "address")
    # Every finding stops the program: a report must fail the run, never scroll past.
    # The function-type check is left out: the VST2 interface is called across fst's
    # and JUCE's declarations of it, which spell one ABI with different integer types.
    set (QUENDAL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=all)
elseif (QUENDAL_SANITIZER STREQUAL "thread")
    set (QUENDAL_SANITIZER_FLAGS -fsanitize=thread)
elseif (NOT QUENDAL_SANITIZER STREQUAL "")
    message (FATAL_ERROR "QUENDAL_SANITIZER must be empty, address or thread, not ${QUENDAL_SANITIZER}")
endif()

if (QUENDAL_BUILD_FUZZERS AND NOT QUENDAL_SANITIZER STREQUAL "address")
    message (FATAL_ERROR "The fuzzers are built with QUENDAL_SANITIZER=address")
endif()

if (QUENDAL_SANITIZER_FLAGS)
    if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message (FATAL_ERROR "The sanitizer builds use clang")
    endif()

    add_compile_options (${QUENDAL_SANITIZER_FLAGS} -fno-omit-frame-pointer)
    add_link_options (${QUENDAL_SANITIZER_FLAGS})

    if (QUENDAL_BUILD_FUZZERS)
        add_compile_options (-fsanitize=fuzzer-no-link)
    endif()
endif()

# The sanitizer runtime lives in the executable that loads a plug-in, so a plug-in
# built with a sanitizer has undefined symbols until it is loaded; JUCE links its
# wrappers with --no-undefined, which this lifts again for such builds.
function (quendal_allow_runtime_symbols target)
    if (QUENDAL_SANITIZER_FLAGS)
        target_link_options (${target} PRIVATE "-Wl,-z,undefs")
    endif()
endfunction()
