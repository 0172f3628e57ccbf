#!/usr/bin/env bash
# Builds the plug-ins in Release and installs them into the user's plug-in folders.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDAL_BUILD_TESTS=OFF
cmake --build "$build" --target Quendal_VST3 Quendal_VST Quendal_CLAP

artefacts="$build/plugin/Quendal_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.vst" "$HOME/.clap"
rm -rf "$HOME/.vst3/Quendal.vst3"
cp -R "$artefacts/VST3/Quendal.vst3" "$HOME/.vst3/"
cp "$artefacts/VST/Quendal.so" "$HOME/.vst/"
cp "$artefacts/CLAP/Quendal.clap" "$HOME/.clap/"

echo "Installed: $HOME/.vst3/Quendal.vst3, $HOME/.vst/Quendal.so and $HOME/.clap/Quendal.clap"
