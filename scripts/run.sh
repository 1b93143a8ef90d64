#!/usr/bin/env bash
# Builds the plug-ins, installs them into the user's plug-in folders and starts the standalone
# program: scripts/run.sh
. "$(dirname "$0")/common.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/setup.sh" || exit $?
"$root/scripts/build.sh" release || exit $?

artefacts="$root/build/formats/ZelkTornavel_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/ZELK TORNAVEL.vst3"
cp -R "$artefacts/VST3/ZELK TORNAVEL.vst3" "$HOME/.vst3/"
echo "installed $HOME/.vst3/ZELK TORNAVEL.vst3"

if [ -e "$artefacts/CLAP/ZELK TORNAVEL.clap" ]; then
    mkdir -p "$HOME/.clap"
    cp -f "$artefacts/CLAP/ZELK TORNAVEL.clap" "$HOME/.clap/"
    echo "installed $HOME/.clap/ZELK TORNAVEL.clap"
fi

exec "$artefacts/Standalone/ZELK TORNAVEL"
