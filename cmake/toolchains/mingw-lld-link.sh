#!/usr/bin/env bash
# Link launcher of the MinGW-w64 toolchain: runs the link that the compiler driver
# would run, with lld in place of GNU ld.
#
# Debian's MinGW GCC has its linker fixed to GNU ld, so -fuse-ld=lld changes
# nothing, and GNU ld takes some twenty seconds for each JUCE program with its
# debug information (far longer for debug builds), lld a fraction of a second.
# The driver is asked for its linker command (-###), and lld, which understands
# GNU ld's MinGW options, runs it without the options meant for collect2 and
# GCC's LTO plug-in.
#
# Usage (as CMake's <LANG>_LINKER_LAUNCHER): mingw-lld-link.sh DRIVER ARGS...
set -euo pipefail

plan=$("$@" -### 2>&1) || { echo "$plan" >&2; exit 1; }
link=$(printf '%s\n' "$plan" | grep -E '^ [^ ]*/collect2(\.exe)? ' | tail -n 1)

if [ -z "$link" ]; then
    echo "mingw-lld-link.sh: the compiler driver names no link step" >&2
    exit 1
fi

# The driver quotes every argument that needs it, as a shell would read it.
eval "set -- $link"
shift

arguments=()
while [ $# -gt 0 ]; do
    case "$1" in
        -plugin) shift ;;
        -plugin-opt=*|-fuse-ld=*) ;;
        *) arguments+=("$1") ;;
    esac
    shift
done

exec ld.lld "${arguments[@]}"
