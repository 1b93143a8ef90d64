#!/usr/bin/env bash
# Fetches the embedded fonts into resources/fonts/embedded/, which the build compiles into every
# deliverable: Saira Condensed SemiBold and Syncopate Bold from their npm packages (versions and
# checksums pinned by resources/fonts/package-lock.json), and the katakana subset cut from
# Debian's M+ font by scripts/cut-katakana.py; each with its licence text. Nothing is fetched
# at run time. Quiet when the fonts are already there; --again fetches them anew. Needs npm, python3-fonttools and fonts-mplus (scripts/setup.sh installs them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
fonts="$root/resources/fonts"
out="$fonts/embedded"
mkdir -p "$out"

wanted=(SairaCondensed-SemiBold.ttf Syncopate-Bold.ttf KatakanaSubset.otf
        SairaCondensed-LICENSE.txt Syncopate-LICENSE.txt Katakana-LICENSE.txt)
have=0
for f in "${wanted[@]}"; do [ -s "$out/$f" ] && have=$((have + 1)); done
if [ "$have" -eq "${#wanted[@]}" ] && [ "${1:-}" != "--again" ]; then
    exit 0
fi

# --ignore-scripts: font packages have nothing to run.
npm ci --prefix "$fonts" --ignore-scripts --no-audit --no-fund --silent
packages="$fonts/node_modules/@expo-google-fonts"
cp "$packages/saira-condensed/600SemiBold/SairaCondensed_600SemiBold.ttf" "$out/SairaCondensed-SemiBold.ttf"
cp "$packages/saira-condensed/LICENSE_FONT" "$out/SairaCondensed-LICENSE.txt"
cp "$packages/syncopate/700Bold/Syncopate_700Bold.ttf" "$out/Syncopate-Bold.ttf"
cp "$packages/syncopate/LICENSE_FONT" "$out/Syncopate-LICENSE.txt"

/usr/bin/python3 "$root/scripts/cut-katakana.py" "$out"
echo "fetch-fonts: fonts ready in $out"
