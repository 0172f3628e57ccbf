# Everything comes from Debian's packages: JUCE's modules, fst's VST2 interface and
# the codec libraries that Debian's JUCE leaves to the project to link.

find_package (JUCE CONFIG REQUIRED)
find_package (PkgConfig REQUIRED)

if (WIN32)
    # Debian ships these for Linux only; scripts/windows.sh builds them for Windows from
    # Debian's source packages. JUCE's graphics take PNG, JPEG and zlib from the system
    # too, which its Linux build links by itself. Nothing of ours reads FLAC, so the
    # Windows build goes without it.
    pkg_check_modules (QUENDAL_CODECS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg libpng libjpeg zlib)
    set (QUENDAL_USE_FLAC 0)
    get_target_property (QUENDAL_CODEC_INCLUDES PkgConfig::QUENDAL_CODECS INTERFACE_INCLUDE_DIRECTORIES)
    set_target_properties (PkgConfig::QUENDAL_CODECS PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/windows/include;${QUENDAL_CODEC_INCLUDES}")

    # The VST2 interface headers alone: the whole of /usr/include would put Linux's C
    # library ahead of the Windows one.
    set (QUENDAL_VST2_SDK_DIR "${CMAKE_BINARY_DIR}/vst2-sdk")
    file (MAKE_DIRECTORY "${QUENDAL_VST2_SDK_DIR}")
    file (CREATE_LINK /usr/include/pluginterfaces "${QUENDAL_VST2_SDK_DIR}/pluginterfaces" SYMBOLIC)
    juce_set_vst2_sdk_path ("${QUENDAL_VST2_SDK_DIR}")
else()
    pkg_check_modules (QUENDAL_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
    set (QUENDAL_USE_FLAC 1)
    juce_set_vst2_sdk_path (/usr/include)
endif()

find_program (CCACHE_PROGRAM ccache)
if (CCACHE_PROGRAM)
    set (CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set (CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# Compile settings shared by every target that compiles JUCE's modules.
set (QUENDAL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_FLAC=${QUENDAL_USE_FLAC}
    JUCE_USE_OGGVORBIS=1
    JUCE_MODAL_LOOPS_PERMITTED=1)
