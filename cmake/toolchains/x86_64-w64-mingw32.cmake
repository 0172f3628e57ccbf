# Cross-builds for 64-bit Windows from Linux with Debian's MinGW-w64 GCC (the posix
# thread model, so that std::thread and std::mutex work), linked statically so that
# the plug-ins and test programs import nothing but the system's own DLLs.
#
# QUENDAL_WINDOWS_PREFIX names the folder holding the libraries Debian ships for
# Linux only (built for Windows by scripts/windows.sh); QUENDAL_MINGW_LINKER picks
# the linker: "lld" (under a second a program) or "bfd", GNU ld (some twenty
# seconds a JUCE program here, far longer in debug builds).

set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (QUENDAL_MINGW_TRIPLE x86_64-w64-mingw32)
set (CMAKE_C_COMPILER   ${QUENDAL_MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${QUENDAL_MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER  ${QUENDAL_MINGW_TRIPLE}-windres)

set (QUENDAL_WINDOWS_PREFIX "" CACHE PATH "Prefix of the Windows builds of libraries Debian ships for Linux only")
set (QUENDAL_MINGW_LINKER lld CACHE STRING "Linker for the Windows build: lld or bfd")

# Both variables must reach the compiler checks, which run in projects of their own.
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENDAL_WINDOWS_PREFIX QUENDAL_MINGW_LINKER)

# pkg-config reads the Windows side's package files only, never Linux's.
set (CMAKE_FIND_ROOT_PATH /usr/${QUENDAL_MINGW_TRIPLE})
set (ENV{PKG_CONFIG_LIBDIR} "/usr/${QUENDAL_MINGW_TRIPLE}/lib/pkgconfig")
if (QUENDAL_WINDOWS_PREFIX)
    list (APPEND CMAKE_FIND_ROOT_PATH "${QUENDAL_WINDOWS_PREFIX}")
    set (ENV{PKG_CONFIG_LIBDIR} "${QUENDAL_WINDOWS_PREFIX}/lib/pkgconfig:$ENV{PKG_CONFIG_LIBDIR}")
endif()
set (ENV{PKG_CONFIG_PATH} "")
set (ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Programs run here (juceaide, pkg-config); headers, libraries and packages come
# from the Windows side only.
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Import libraries of DLLs would make the programs depend on those DLLs.
set (CMAKE_FIND_LIBRARY_SUFFIXES .a)

set (QUENDAL_MINGW_LINK_FLAGS "-static -static-libgcc -static-libstdc++")
set (CMAKE_EXE_LINKER_FLAGS_INIT    "${QUENDAL_MINGW_LINK_FLAGS}")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "${QUENDAL_MINGW_LINK_FLAGS}")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "${QUENDAL_MINGW_LINK_FLAGS}")

# The compiler's own link line, run by lld (see the launcher for why).
if (QUENDAL_MINGW_LINKER STREQUAL "lld")
    set (CMAKE_C_LINKER_LAUNCHER   "${CMAKE_CURRENT_LIST_DIR}/mingw-lld-link.sh")
    set (CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/mingw-lld-link.sh")
elseif (NOT QUENDAL_MINGW_LINKER STREQUAL "bfd")
    message (FATAL_ERROR "QUENDAL_MINGW_LINKER must be lld or bfd, not ${QUENDAL_MINGW_LINKER}")
endif()
