#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by install.sh and test.sh; extra package names may be passed.
set -euo pipefail

quendal_packages=(
    cmake ninja-build pkg-config g++ ccache
    juce-modules-source fst-dev fonts-open-sans
    libflac-dev libvorbis-dev libogg-dev libcurl4-openssl-dev
    libgtest-dev libbenchmark-dev libfftw3-dev libzita-convolver-dev
    libx11-dev xvfb xauth openbox x11-utils
    clang libclang-rt-dev llvm
    "$@"
)

missing=()
for package in "${quendal_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing Debian packages: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
