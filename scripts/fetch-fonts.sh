#!/usr/bin/env bash
# Fetches the embedded fonts into resources/fonts/embedded/, which the build compiles into every
# deliverable: Saira Condensed SemiBold and Syncopate Bold from their npm packages (versions and
# checksums pinned by resources/fonts/package-lock.json), and the katakana subset cut from
# Debian's M+ font by scripts/cut-katakana.py; each with its licence text. Nothing is fetched
# at run time. Quiet when the fonts are already there; --again fetches them anew. Needs npm, python3-fonttools and fonts-mplus (scripts/setup.sh installs them).
. "$(dirname "$0")/common.sh"
root="$(cd "$(dirname "$0")/.." && pwd)"
fonts="$root/resources/fonts"
out="$fonts/embedded"

wanted=(SairaCondensed-SemiBold.ttf Syncopate-Bold.ttf KatakanaSubset.otf
        SairaCondensed-LICENSE.txt Syncopate-LICENSE.txt Katakana-LICENSE.txt)
have=0
for f in "${wanted[@]}"; do [ -s "$out/$f" ] && have=$((have + 1)); done
if [ "$have" -eq "${#wanted[@]}" ] && [ "${1:-}" != "--again" ]; then
    exit 0
fi

command -v npm > /dev/null \
    || fail "npm is missing: it fetches the fonts" "run scripts/setup.sh (it installs Debian's npm), or install Node.js with npm"
/usr/bin/python3 -c "import fontTools" 2> /dev/null \
    || fail "python3-fonttools is missing: it cuts the katakana subset" "run scripts/setup.sh (or apt-get install python3-fonttools)"
[ -f /usr/share/fonts/opentype/mplus/Mplus1-Bold.otf ] \
    || fail "fonts-mplus is missing: the katakana subset is cut from it" "run scripts/setup.sh (or apt-get install fonts-mplus)"
mkdir -p "$out" || fail "could not make $out" "check that the checkout is writable"
need_space "$fonts" 100 "fetching the fonts"

registry="$(npm config get registry 2> /dev/null || true)"
registry="${registry:-the default npm registry}"
say "fetching Saira Condensed and Syncopate from $registry (npm ci, pinned by resources/fonts/package-lock.json)"
log="${TMPDIR:-/tmp}/zelk-fetch-fonts-npm.log"
# --ignore-scripts: font packages have nothing to run. npm's own retries wait 10 s and then a
# minute before it gives up on a registry it cannot reach; two retries after 2 s and 8 s say
# the same within about 20 s. A setting of the user's own (npm_config_fetch_retries and the
# like) still wins.
export npm_config_fetch_retries="${npm_config_fetch_retries:-2}"
export npm_config_fetch_retry_mintimeout="${npm_config_fetch_retry_mintimeout:-2000}"
export npm_config_fetch_retry_maxtimeout="${npm_config_fetch_retry_maxtimeout:-8000}"
if ! npm ci --prefix "$fonts" --ignore-scripts --no-audit --no-fund 2>&1 | show_progress "npm ci" "$log"; then
    code="$(sed -n 's/^npm \(error\|ERR!\) code //p' "$log" | head -n 1)"
    case "$code" in
        SELF_SIGNED_CERT_IN_CHAIN | DEPTH_ZERO_SELF_SIGNED_CERT | UNABLE_TO_GET_ISSUER_CERT* | \
        UNABLE_TO_VERIFY_LEAF_SIGNATURE | CERT_* | ERR_TLS_*)
            fail "could not fetch the fonts: npm could not verify the certificate of the registry $registry ($code; a proxy with its own certificate?)" \
                 "give npm that certificate (NODE_EXTRA_CA_CERTS=/path/to/ca.pem, or npm config set cafile /path/to/ca.pem) and run scripts/fetch-fonts.sh again" ;;
        ECONNREFUSED | ENOTFOUND | ETIMEDOUT | EAI_AGAIN | ECONNRESET | ENETUNREACH | EHOSTUNREACH | ERR_SOCKET_TIMEOUT)
            fail "could not fetch the fonts: npm could not reach the registry $registry ($code)" \
                 "check the network and any proxy (npm config set https-proxy ...), or point npm_config_registry at a reachable mirror; then run scripts/fetch-fonts.sh again" ;;
        E401 | E403 | EAUTH*)
            fail "could not fetch the fonts: the registry $registry refused the request ($code)" \
                 "check npm's credentials for it (npm config get registry, ~/.npmrc), then run scripts/fetch-fonts.sh again" ;;
        E404 | ETARGET | EINTEGRITY)
            fail "could not fetch the fonts: the registry $registry does not serve the pinned font packages ($code)" \
                 "use a registry that mirrors registry.npmjs.org (npm_config_registry), then run scripts/fetch-fonts.sh again" ;;
        ENOSPC)
            fail "could not fetch the fonts: no space left on device ($(free_mb "$fonts") MB free)" \
                 "free some space and run scripts/fetch-fonts.sh again" ;;
        EACCES | EPERM)
            fail "could not fetch the fonts: npm may not write its cache or $fonts ($code)" \
                 "check the owner of ~/.npm and of the checkout, then run scripts/fetch-fonts.sh again" ;;
        *)
            fail "could not fetch the fonts from $registry: npm ci failed${code:+ ($code)}: $(grep -m1 -E "^npm (error|ERR!)" "$log" | head -c 200)" \
                 "full output: $log; run scripts/fetch-fonts.sh again once that is mended" ;;
    esac
fi

packages="$fonts/node_modules/@expo-google-fonts"
cp "$packages/saira-condensed/600SemiBold/SairaCondensed_600SemiBold.ttf" "$out/SairaCondensed-SemiBold.ttf"
cp "$packages/saira-condensed/LICENSE_FONT" "$out/SairaCondensed-LICENSE.txt"
cp "$packages/syncopate/700Bold/Syncopate_700Bold.ttf" "$out/Syncopate-Bold.ttf"
cp "$packages/syncopate/LICENSE_FONT" "$out/Syncopate-LICENSE.txt"

say "cutting the katakana subset from Debian's M+ font"
/usr/bin/python3 "$root/scripts/cut-katakana.py" "$out" \
    || fail "could not cut the katakana subset (scripts/cut-katakana.py, output above)" \
            "check python3-fonttools and fonts-mplus (scripts/setup.sh installs them), then run scripts/fetch-fonts.sh again"
say "fonts ready in $out"
