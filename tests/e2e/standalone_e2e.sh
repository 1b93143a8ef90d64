#!/usr/bin/env bash
# The standalone program as a person meets it, on a virtual display: it starts and shows its
# window; a click on the next-preset key moves to the next preset; SAVE (the chooser's
# proposal taken with Return) writes that preset's file into the user's presets folder.
# usage: standalone_e2e.sh <standalone program> <key-centres helper>
set -uo pipefail
app="$1"
centres="$2"

for tool in xvfb-run xdotool; do
    if ! command -v "$tool" > /dev/null; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done

if [ -z "${ZELK_E2E_DISPLAY_UP:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1200x24" env ZELK_E2E_DISPLAY_UP=1 bash "$0" "$@"
fi

home="$(mktemp -d)"
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2> /dev/null && wait "$app_pid" 2> /dev/null
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_MUSIC_DIR
presets="$HOME/Music/Ombrix/ZELK TORNAVEL/Presets"

fail() { echo "FAILED: $*"; exit 1; }

# Where the keys sit on the editor, at the scale the settings hold.
layout="$("$centres")" || fail "the key-centres helper did not run"
read -r _ editor_w editor_h <<< "$(grep '^editor ' <<< "$layout")"
read -r _ next_x next_y <<< "$(grep '^next ' <<< "$layout")"
read -r _ save_x save_y <<< "$(grep '^save ' <<< "$layout")"
echo "editor ${editor_w}x${editor_h}, next key at $next_x,$next_y, SAVE at $save_x,$save_y"

"$app" > "$home/app.log" 2>&1 &
app_pid=$!

window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" --name "ZELK TORNAVEL" | head -n 1)"
[ -n "$window" ] || fail "no window appeared"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $WINDOW at $X,$Y size ${WIDTH}x$HEIGHT"
[ "$WIDTH" -ge "$editor_w" ] && [ "$HEIGHT" -ge "$editor_h" ] || fail "the window is smaller than the editor"

# The editor fills the window's bottom, inside the same border on the left, right and bottom.
border=$(( (WIDTH - editor_w) / 2 ))
left=$(( X + border ))
top=$(( Y + HEIGHT - border - editor_h ))

click() {
    xdotool mousemove --sync "$1" "$2"
    sleep 0.3
    xdotool click 1
    sleep 1
}

# The first preset is INIT; the next key moves on to the second row, so the SAVE chooser
# proposes that row's name. Nothing but the click can have changed the name.
click $(( left + next_x )) $(( top + next_y ))
click $(( left + save_x )) $(( top + save_y ))

# The chooser opens on top: take its proposal.
chooser=""
for _ in $(seq 1 20); do
    chooser="$(xdotool search --onlyvisible --name "Save these settings" 2> /dev/null | head -n 1)"
    [ -n "$chooser" ] && break
    sleep 0.5
done
[ -n "$chooser" ] || fail "SAVE opened no chooser"
xdotool windowfocus --sync "$chooser" 2> /dev/null || true
sleep 0.5
xdotool key --clearmodifiers Return

saved=""
for _ in $(seq 1 20); do
    saved="$(find "$presets" -maxdepth 1 -name '*.tornavel' ! -name '*_temp*' -type f 2> /dev/null | head -n 1)"
    [ -n "$saved" ] && break
    sleep 0.5
done
[ -n "$saved" ] || fail "no preset file was written into $presets"
name="$(basename "$saved" .tornavel)"
echo "saved: $saved"
[ "$name" != "INIT" ] || fail "the next-preset key did not change the preset (saved as INIT)"
grep -q "presetName=\"$name\"" "$saved" || fail "the file does not carry its name"
kill -0 "$app_pid" 2> /dev/null || fail "the program is gone"
echo "PASSED: the next preset is $name, saved as $saved"
