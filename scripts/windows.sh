#!/usr/bin/env bash
# Cross-builds the plug-ins and the tests for 64-bit Windows with Debian's MinGW-w64
# toolchain and runs the tests under Wine, without a display.
#
#   scripts/windows.sh          build, then run every test under Wine
#   scripts/windows.sh build    build only
#   scripts/windows.sh run EXE [ARGS...]
#                               run a Windows program in the build's Wine prefix
#                               (ctest and the test discovery start every test so)
#
# Everything lands in build/windows (QUENDAL_WINDOWS_BUILD names another folder):
#   deps/    libraries that Debian ships for Linux only, built for Windows from
#            Debian's own source packages (libogg, libvorbis, libpng, libjpeg-turbo)
#            and GoogleTest from the sources that Debian's googletest installs
#   wine/    the Wine prefix the tests run in
#   cmake/   the CMake build; the plug-ins are in cmake/plugin/Quendal_artefacts/
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
root=${QUENDAL_WINDOWS_BUILD:-$repo/build/windows}
mkdir -p "$root"
root=$(cd "$root" && pwd)
jobs=${QUENDAL_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
toolchain=$repo/cmake/toolchains/$triple.cmake
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

# Wine without a display: no X or Wayland, the null graphics driver, no Mono or
# Gecko installers, no debug chatter, and a prefix of the build's own.
wine_environment()
{
    export WINEPREFIX=$root/wine
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    unset DISPLAY WAYLAND_DISPLAY
}

# Wine's services, and the desktop process that the first program with a window
# starts, inherit that program's output and outlive it: ctest, and the test
# discovery of the build, would wait for them after every test. So one server
# serves all the programs, and its services and desktop start here, without our
# output. The argument is how long the server stays after its last program
# ("" for ever); true when this call started it.
wine_start()
{
    local started=1
    wine_environment
    exec 9> "$root/wine.lock"
    flock 9

    if "$wineserver" "-p$1" 2> /dev/null; then
        "$wine" cmd.exe /c exit < /dev/null > /dev/null 2>&1 9>&-
        setsid "$wine" "$WINEPREFIX/drive_c/windows/system32/explorer.exe" /desktop < /dev/null > /dev/null 2>&1 9>&- &
        for _ in $(seq 100); do
            pgrep -f 'explorer.exe /desktop' > /dev/null && break
            sleep 0.1
        done
        sleep 1
        started=0
    fi

    flock -u 9
    exec 9>&-
    return $started
}

if [ "${1:-}" = run ]; then
    shift
    wine_start 30 || true
    exec "$wine" "$@"
fi

mode=${1:-test}
case "$mode" in
    test|build) ;;
    *) echo "usage: $0 [test|build|run EXE [ARGS...]]" >&2; exit 2 ;;
esac

start=$SECONDS
bash "$repo/scripts/packages.sh" g++-mingw-w64-x86-64-posix libz-mingw-w64-dev lld wine64 dpkg-dev googletest

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$repo}

# --- Libraries from Debian's source packages -------------------------------------

# The versions are the ones this Debian release offers; a stamp per package keeps
# a build folder from building the same one twice.
deps_sources=(libogg libvorbis libpng1.6 libjpeg-turbo)
deps=$root/deps
prefix=$deps/prefix

apt_options=()

apt_sources()
{
    # A private apt state in the build folder with the system's own archives as
    # source archives: the system's apt configuration stays untouched.
    local apt=$deps/apt
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources"
    : > "$apt/sources/debian.list"
    : > "$apt/sources/debian.sources"

    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >> "$apt/sources/debian.list"
    fi
    for file in /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$file" >> "$apt/sources/debian.list"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && { sed 's/^Types:.*$/Types: deb-src/' "$file"; echo; } >> "$apt/sources/debian.sources"
    done

    apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt/sources"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
                 -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
    # An archive without source indexes is no reason to stop: the fetch below decides.
    apt-get "${apt_options[@]}" -qq update || echo "Some source indexes could not be read; trying with the others" >&2
}

fetch_source()
{
    # The newest version first; an archive that lists a version it no longer
    # holds makes the next one the choice.
    local package=$1 version
    for version in $(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -urV); do
        if (cd "$deps/src" && apt-get "${apt_options[@]}" -qq source "$package=$version" > "$deps/src/$package.log" 2>&1); then
            echo "$version"
            return 0
        fi
    done
    echo "No source package of $package could be fetched" >&2
    return 1
}

build_dependency()
{
    local package=$1 version=$2 source=$3
    shift 3
    cmake -S "$source" -B "$deps/build/$package" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DQUENDAL_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache \
        -DBUILD_SHARED_LIBS=OFF \
        "$@" > "$deps/build/$package.log" 2>&1 \
      && cmake --build "$deps/build/$package" --parallel "$jobs" --target install >> "$deps/build/$package.log" 2>&1 \
      || { tail -n 40 "$deps/build/$package.log" >&2; return 1; }
    echo "$version" > "$deps/stamps/$package"
}

build_dependencies()
{
    local missing=() package
    mkdir -p "$deps/stamps" "$deps/build"

    local gtest_version
    gtest_version=$(dpkg-query -W -f='${Version}' googletest)
    if [ "$(cat "$deps/stamps/googletest" 2>/dev/null)" != "$gtest_version" ]; then
        build_dependency googletest "$gtest_version" /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
    fi

    for package in "${deps_sources[@]}"; do
        [ -s "$deps/stamps/$package" ] || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0

    echo "Building for Windows from Debian's sources: ${missing[*]}"
    apt_sources
    rm -rf "$deps/src"
    mkdir -p "$deps/src"

    for package in "${missing[@]}"; do
        local version source
        version=$(fetch_source "$package")
        source=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "${package}-*" | head -n 1)
        case "$package" in
            libogg)
                build_dependency libogg "$version" "$source" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF ;;
            libvorbis)
                build_dependency libvorbis "$version" "$source" -DBUILD_TESTING=OFF ;;
            libpng1.6)
                build_dependency libpng1.6 "$version" "$source" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
                    -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF ;;
            libjpeg-turbo)
                # The SIMD parts would need an assembler that the build does not otherwise use.
                build_dependency libjpeg-turbo "$version" "$source" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
                    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
                # JUCE reads the library's internal header too, which Debian's package installs as well.
                cp "$source/jpegint.h" "$prefix/include/" ;;
        esac
    done
}

# --- The Wine prefix --------------------------------------------------------------

wine_prefix()
{
    wine_environment
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the Wine prefix $WINEPREFIX"
        "$wine" wineboot --init < /dev/null > "$root/wineboot.log" 2>&1 || { cat "$root/wineboot.log" >&2; return 1; }
        "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >> "$root/wineboot.log" 2>&1
        # Crashes end the process instead of waiting for a debugger dialog nobody can see.
        "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 0 /f >> "$root/wineboot.log" 2>&1
        "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >> "$root/wineboot.log" 2>&1
        "$wineserver" -w
    fi
}

# --- Build and test ---------------------------------------------------------------

build_dependencies
wine_prefix

# One Wine server for the whole run, for as long as it lasts; it goes with us.
if wine_start ""; then
    trap '"$wineserver" -k 2>/dev/null || true' EXIT
fi

cmake -S "$repo" -B "$root/cmake" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQUENDAL_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/env;QUENDAL_WINDOWS_BUILD=$root;$repo/scripts/windows.sh;run" \
    -DJUCE_DIR="$(ls -d /usr/lib/*/cmake/JUCE-* | sort -V | tail -n 1)" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUENDAL_BUILD_TESTS=ON
cmake --build "$root/cmake" --parallel "$jobs"

# --- The plug-ins -----------------------------------------------------------------

# A plug-in may import only DLLs that every Windows has; anything else (a MinGW
# runtime, a codec) would have to be shipped beside it and is a fault of the build.
system_dlls=(advapi32 bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32 imm32
             kernel32 msvcrt ole32 oleaut32 opengl32 rpcrt4 secur32 setupapi shell32 shlwapi user32
             uxtheme version winhttp wininet winmm winspool ws2_32 wsock32)

check_imports()
{
    local binary=$1 dll name bad=()
    for dll in $("$triple-objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
        name=$(echo "$dll" | tr '[:upper:]' '[:lower:]')
        name=${name%.dll}
        name=${name%.drv}
        [[ " ${system_dlls[*]} " == *" $name "* ]] || bad+=("$dll")
    done
    if [ ${#bad[@]} -gt 0 ]; then
        echo "$binary imports DLLs that are not Windows' own: ${bad[*]}" >&2
        return 1
    fi
}

# Stripped copies, ready to go onto a Windows machine, in build/windows/plugins.
artefacts=$root/cmake/plugin/Quendal_artefacts/RelWithDebInfo
plugins=$root/plugins
rm -rf "$plugins"
mkdir -p "$plugins"

vst3_module=$artefacts/VST3/Quendal.vst3/Contents/x86_64-win/Quendal.vst3
vst2_library=$artefacts/VST/Quendal.dll
check_imports "$vst3_module"
check_imports "$vst2_library"
cp -r "$artefacts/VST3/Quendal.vst3" "$plugins/"
"$triple-strip" --strip-debug "$plugins/Quendal.vst3/Contents/x86_64-win/Quendal.vst3"
"$triple-strip" --strip-debug -o "$plugins/Quendal.dll" "$vst2_library"

# The CLAP plug-in is built wherever its target puts it, once there is one.
clap=$(find "$root/cmake" -name Quendal.clap -type f | head -n 1)
if [ -n "$clap" ]; then
    check_imports "$clap"
    "$triple-strip" --strip-debug -o "$plugins/Quendal.clap" "$clap"
fi
echo "Windows plug-ins (only system DLLs imported): $(cd "$plugins" && ls | tr '\n' ' ')"

# --- Tests ------------------------------------------------------------------------

if [ "$mode" = test ]; then
    status=0
    # Wine has no screen of its own: the on-screen tests (label "display") are the Linux build's.
    ctest --test-dir "$root/cmake" --output-on-failure --parallel "$jobs" --timeout 600 -LE display || status=$?

    # Every test that Wine keeps from running, with the reason it gave.
    awk '/^[0-9]+\/[0-9]+ Test: / { test = $3 }
         /^under Wine: / { sub (/^under Wine: /, ""); print "  skipped under Wine: " test " (" $0 ")" }' \
        "$root/cmake/Testing/Temporary/LastTest.log"
    [ "$status" -eq 0 ] || exit "$status"
fi

echo "Windows step took $((SECONDS - start)) s"
