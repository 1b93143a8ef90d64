#!/usr/bin/env bash
# The standalone program as a person meets it, on a virtual display with a window manager (openbox):
#  - it starts and shows its window at the size the settings file holds (85 %), a file it
#    finds at the earlier place (~/Ombrix) and moves under $XDG_CONFIG_HOME (~/.config);
#  - started without a JACK server it says nothing on its console about JACK;
#  - the next-preset key steps through INIT, every HYPNOS row and on into ZAPS in the order the
#    preset menu lists them, each checked by SAVE (the chooser's proposal taken with Return),
#    which writes that preset's file into the user's presets folder;
#  - the skin key's view menu, 130 % picked with the keyboard, grows the window to 130 % and
#    stores 1.3 in the settings file at once;
#  - closed with the title bar's close key, it quits; started again it comes back at 130 %;
#  - the MIDI key's PORTS opens the audio and MIDI device settings;
#  - started a third time, the title stands whole once its reveal has landed (the screen held
#    against the landed title as the editor paints it); one wheel notch on EDGE with nothing
#    clicked yet, then Ctrl+Z, Ctrl+Shift+Z, Ctrl+Z and Ctrl+Y, each checked in a saved preset;
#    a right-click on the GLASS key while KNIFE plays opens its MIDI menu and leaves KNIFE on.
# Then, on a desktop's screen (1920 x 1080), sizes kept (the block "Sizes kept" below):
#  - 115 % picked from the view menu comes back after a restart and after Options > Reset to
#    default state, and the preset menu opens whole at it, without scrolling.
# Then, on a laptop's screen (1366 x 768), started with 175 % stored:
#  - the window opens at the largest size that fits (70 %), on the screen and whole;
#  - in the view menu 130 % and 175 % can't be picked (a click leaves the menu open), 70 % can;
#  - the SEQ menu opens whole, without scrolling, in the NOCHE skin and in ZELK (its pictures
#    go to the folder below);
#  - with the input unmuted (no notice above the editor), 85 % picked comes back after a restart.
# Every wait polls with a generous limit, so a loaded machine only makes it slower.
# usage: standalone_e2e.sh <standalone program> <key-centres helper> <title-check helper> [<folder>]
#   (the folder, when given, receives the title strips as PNGs to be looked at)
set -uo pipefail
app="$1"
centres="$2"
title_check="$3"
pictures="${4:-}"

for tool in xvfb-run xdotool openbox; do
    if ! command -v "$tool" > /dev/null; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done

# A screen larger than the window at 130 %, so that its title bar's keys stay on it; then a
# laptop's.
if [ -z "${ZELK_E2E_DISPLAY_UP:-}" ]; then
    xvfb-run -a -s "-screen 0 2400x1800x24" env ZELK_E2E_DISPLAY_UP=large bash "$0" "$@" || exit $?
    xvfb-run -a -s "-screen 0 1920x1080x24" env ZELK_E2E_DISPLAY_UP=full_hd bash "$0" "$@" || exit $?
    exec xvfb-run -a -s "-screen 0 1366x768x24" env ZELK_E2E_DISPLAY_UP=laptop bash "$0" "$@"
fi

home="$(mktemp -d)"
app_pid=""
wm_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2> /dev/null && wait "$app_pid" 2> /dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2> /dev/null && wait "$wm_pid" 2> /dev/null
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_MUSIC_DIR
presets="$HOME/Music/Ombrix/ZELK TORNAVEL/Presets"
# Where the editor keeps its settings ($XDG_CONFIG_HOME, unset here: ~/.config), and the
# earlier place it moves a file from.
settings="$HOME/.config/Ombrix/ZELK TORNAVEL.settings"
earlier_settings="$HOME/Ombrix/ZELK TORNAVEL.settings"

fail() {
    echo "FAILED: $*"
    echo "--- visible windows"
    for id in $(xdotool search --onlyvisible --name '' 2> /dev/null); do
        echo "$(xdotool getwindowname "$id" 2> /dev/null) | $(xdotool getwindowgeometry "$id" 2> /dev/null | tr '\n' ' ')"
    done
    # ZELK_E2E_SCREEN=<file>: keeps the screen as it was (an xwd dump) for a look afterwards.
    [ -n "${ZELK_E2E_SCREEN:-}" ] && command -v xwd > /dev/null && xwd -root -silent > "$ZELK_E2E_SCREEN"
    [ -f "$home/app.log" ] && { echo "--- program output"; tail -n 40 "$home/app.log"; }
    exit 1
}

# A hand on the mouse is never quite still: the pointer moves a pixel and back. JUCE's X11
# loop can leave a click or a key that arrived while it painted waiting in Xlib's queue until
# the next event comes in; a person never notices, a script that holds still would wait forever.
nudge() {
    xdotool mousemove_relative 1 0 2> /dev/null
    xdotool mousemove_relative -- -1 0 2> /dev/null
}

# wait_for <seconds> <command...>: runs the command every quarter second until it succeeds.
wait_for() {
    local limit=$(( $1 * 4 ))
    shift
    for _ in $(seq 1 "$limit"); do
        "$@" && return 0
        nudge
        sleep 0.25
    done
    return 1
}

# A desktop as a musician has one: openbox manages the windows (frames, placement, focus, and
# Alt+drag moves a window), started before the program and ready once it announces its desktops.
wm_ready() { xdotool get_num_desktops > /dev/null 2>&1; }
openbox --sm-disable > "$home/openbox.log" 2>&1 &
wm_pid=$!
wait_for 30 wm_ready || { cat "$home/openbox.log"; echo "FAILED: openbox did not start"; exit 1; }

# The first of the program's visible windows with this exact name (menus are named "menu").
find_window() { xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -n 1; }
window_shown() { [ -n "$(find_window "$1")" ]; }
window_gone() { [ -z "$(find_window "$1")" ]; }

# Reads the main window's place and size into X, Y, WIDTH, HEIGHT.
geometry() {
    local id
    id="$(find_window "ZELK TORNAVEL")"
    [ -n "$id" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$id")"
}
size_is() { geometry && [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ]; }

# The window has settled when two readings half a second apart agree.
settled_geometry() {
    local before
    geometry || return 1
    before="$X $Y $WIDTH $HEIGHT"
    sleep 0.5
    geometry && [ "$before" = "$X $Y $WIDTH $HEIGHT" ]
}

# Presses are held for a tenth of a second, as a hand holds them. A pointer that is already
# there (the same key clicked again) is not moved: a move with --sync to where it stands waits
# for a motion that never comes.
click() {
    local POINTER_X="" POINTER_Y=""
    eval "$(xdotool getmouselocation --shell 2> /dev/null | grep -E '^[XY]=' | sed 's/^/POINTER_/')"
    if [ "$POINTER_X $POINTER_Y" != "$1 $2" ]; then
        xdotool mousemove --sync "$1" "$2"
    fi
    sleep 0.3
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
}

press_keys() {
    local key
    for key in "$@"; do
        xdotool keydown "$key"
        sleep 0.1
        xdotool keyup "$key"
        sleep 0.2
    done
}

# Clicks a key of the editor: its centre in the editor's pixels, the editor sitting at the
# window's bottom inside the same border on the left, right and bottom.
click_key() {
    geometry || fail "the window is gone"
    local border=$(( (WIDTH - editor_w) / 2 ))
    click $(( X + border + $1 )) $(( Y + HEIGHT - border - editor_h + $2 ))
}

# The program has ended once it is gone or only its exit status waits to be collected.
program_ended() {
    local state
    state="$(ps -o stat= -p "$app_pid" 2> /dev/null)"
    [ -z "$state" ] || [[ "$state" == Z* ]]
}

# Clicks the title bar's close key, then waits for the program to end by itself.
close_window() {
    geometry || fail "the window is gone"
    click $(( X + WIDTH - close_right )) $(( Y + close_top ))
    wait_for 60 program_ended || fail "the close key did not end the program"
    wait "$app_pid"
    local status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

start_program() {
    "$app" >> "$home/app.log" 2>&1 &
    app_pid=$!
    wait_for 90 window_shown "ZELK TORNAVEL" || fail "no window appeared"
    wait_for 30 settled_geometry || fail "the window never settled"
}

# Where the keys sit at the stored scale, and the editor's sizes at 85 % and 130 %.
read_layout() {
    layout="$("$centres" 0.85 1.3)" || fail "the key-centres helper did not run"
    read -r _ editor_w editor_h <<< "$(grep '^editor ' <<< "$layout")"
    read -r _ next_x next_y <<< "$(grep '^next ' <<< "$layout")"
    read -r _ save_x save_y <<< "$(grep '^save ' <<< "$layout")"
    read -r _ skin_x skin_y <<< "$(grep '^skin ' <<< "$layout")"
    read -r _ midi_x midi_y <<< "$(grep '^midi ' <<< "$layout")"
    read -r _ edge_x edge_y <<< "$(grep '^edge ' <<< "$layout")"
    read -r _ glass_x glass_y <<< "$(grep '^glass ' <<< "$layout")"
    read -r _ close_right close_top <<< "$(grep '^close ' <<< "$layout")"
    read -r _ _ small_w small_h <<< "$(grep '^scale 0.85 ' <<< "$layout")"
    read -r _ _ large_w large_h <<< "$(grep '^scale 1.3 ' <<< "$layout")"
}

# Opens a key's menu and picks an item with the arrow keys, as a person can.
pick_from_menu() {
    local key_x="$1" key_y="$2"
    shift 2
    click_key "$key_x" "$key_y"
    wait_for 30 window_shown menu || fail "the key at $key_x,$key_y opened no menu"
    sleep 0.5
    press_keys "$@" Return
    wait_for 30 window_gone menu || fail "the menu stayed open"
}

scale_stored() {
    [ -f "$settings" ] || return 1
    local value
    value="$(grep -o 'name="scale" val="[^"]*"' "$settings" | sed 's/.*val="//; s/"//')"
    [ -n "$value" ] && awk -v v="$value" -v want="$1" 'BEGIN { d = v - want; exit !(d < 0.001 && d > -0.001) }'
}

# store_scale <settings file> <scale>: a settings file that holds only a size.
store_scale() {
    mkdir -p "$(dirname "$1")"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="scale" val="%s"/>\n</PROPERTIES>\n' "$2" > "$1"
}

preset_saved() {
    saved="$(find "$presets" -maxdepth 1 -name '*.tornavel' ! -name '*_temp*' -type f 2> /dev/null | head -n 1)"
    [ -n "$saved" ]
}

# SAVE with the chooser's proposal; $saved is the file written, $name its preset's name.
save_preset() {
    rm -f "$presets"/*.tornavel
    click_key "$save_x" "$save_y"
    wait_for 60 window_shown "Save these settings" || fail "SAVE opened no chooser"
    xdotool windowfocus --sync "$(find_window "Save these settings")" 2> /dev/null || true
    sleep 0.5
    press_keys Return
    wait_for 60 preset_saved || fail "no preset file was written into $presets"
    wait_for 30 window_gone "Save these settings" || fail "the chooser stayed open"
    name="$(basename "$saved" .tornavel)"
    sleep 0.5
}

# libjack's messages when it finds no server ("Cannot connect to server socket ...").
jack_spoke() { grep -qiE "jack server|connect to server|JackShm" "$home/app.log"; }

# A screenshot of an area of the screen, as a PNG in the pictures' folder.
keep_picture() {
    [ -n "$pictures" ] && command -v convert > /dev/null || return 0
    mkdir -p "$pictures"
    xwd -root -silent | convert xwd:- -crop "$3x$4+$1+$2" +repage "png:$pictures/$5.png" 2> /dev/null || true
}

# Reads the open menu's place and size into MX, MY, MWIDTH, MHEIGHT.
menu_geometry() {
    local id
    id="$(find_window menu)"
    [ -n "$id" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/M/')"
}

# ==== Sizes kept ==========================================================================
# A size picked from the view menu comes back at the next start and after Options > Reset to
# default state, and the preset menu opens whole at it (1920 x 1080, 115 %); on a laptop's
# screen with the input's notice gone, a size the menu lets a musician pick comes back too.

# The standalone program's own settings (JUCE's: devices, window place, muted input).
standalone_settings="$HOME/.config/ZELK TORNAVEL.settings"

# A key's centre at 100 % (the helper's), at the scale the editor shows now.
at_scale() { awk -v v="$1" -v w="$editor_w" 'BEGIN { printf "%d", v * w / 1000 + 0.5 }'; }

# Reads the keys and the view menu's items at 100 % (the helper, run while no size is stored).
read_sizes_layout() {
    layout="$("$centres" 1.15)" || fail "the key-centres helper did not run"
    read -r _ full_w full_h <<< "$(grep '^editor ' <<< "$layout")"
    [ "$full_w $full_h" = "1000 864" ] || fail "the helper lays the keys out at ${full_w}x$full_h, not 100 %"
    read -r _ skin_x100 skin_y100 <<< "$(grep '^skin ' <<< "$layout")"
    read -r _ preset_x100 preset_y100 <<< "$(grep '^preset ' <<< "$layout")"
    read -r _ close_right close_top <<< "$(grep '^close ' <<< "$layout")"
    read -r _ _ w115 h115 <<< "$(grep '^scale 1.15 ' <<< "$layout")"
    view_items="$(grep '^viewitem ' <<< "$layout")"
}

# Clicks a key given by its centre at 100 %, wherever the editor's size is now.
click_scaled_key() { click_key "$(at_scale "$1")" "$(at_scale "$2")"; }

# Picks item <id> of the view menu with a click; the menu must close (it was enabled).
pick_view_size() {
    click_scaled_key "$skin_x100" "$skin_y100"
    wait_for 30 window_shown menu || fail "the skin key opened no view menu"
    sleep 0.5
    menu_geometry || fail "the view menu has no window"
    local y100
    y100="$(grep "^viewitem $1 " <<< "$view_items" | cut -d' ' -f3)"
    click $(( MX + 24 )) $(( MY + $(at_scale "$y100") ))
    wait_for 30 window_gone menu || fail "view menu item $1 could not be picked: the menu stayed open"
}

# The window holds the editor at <w> x <h> inside the frame measured at the first start.
holds_editor() { size_is $(( $1 + frame_w )) $(( $2 + frame_h )); }
on_screen() { geometry && [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $(( X + WIDTH )) -le "$1" ] && [ $(( Y + HEIGHT )) -le "$2" ]; }

sizes_on_full_hd() {
    read_sizes_layout
    start_program
    editor_w=1000
    editor_h=864
    frame_w=$(( WIDTH - editor_w ))
    frame_h=$(( HEIGHT - editor_h ))
    echo "full HD: window ${WIDTH}x$HEIGHT at 100 % (frame ${frame_w}x$frame_h)"

    # 115 % picked from the view menu, stored, and back after a restart.
    pick_view_size 13
    wait_for 30 holds_editor "$w115" "$h115" || fail "115 % left the window at ${WIDTH}x$HEIGHT"
    wait_for 30 scale_stored 1.15 || fail "the settings file does not store 1.15: $(cat "$settings" 2> /dev/null)"
    editor_w=$w115
    editor_h=$h115
    echo "115 %: window ${WIDTH}x$HEIGHT"
    close_window
    start_program
    wait_for 20 holds_editor "$w115" "$h115" \
        || fail "after a restart the window is ${WIDTH}x$HEIGHT, not 115 % ($(( w115 + frame_w ))x$(( h115 + frame_h )))"
    on_screen 1920 1080 || fail "the window at 115 % (${WIDTH}x$HEIGHT at $X,$Y) is not whole on the screen"
    echo "restarted at 115 %: window ${WIDTH}x$HEIGHT"

    # Options > Reset to default state (the last item) builds a new editor: the size stays. The
    # menu opens at the pointer, so the pointer leaves it before Up picks its last item. The
    # reset drops the plug-in's state from the standalone program's settings.
    grep -q 'name="filterState"' "$standalone_settings" || fail "no plug-in state was kept to be reset"
    click $(( X + 38 )) $(( Y + 15 ))
    wait_for 30 window_shown menu || fail "the Options key opened no menu"
    xdotool mousemove --sync $(( X + WIDTH - 60 )) $(( Y + HEIGHT - 60 ))
    sleep 0.5
    press_keys Up Return
    wait_for 30 window_gone menu || fail "the Options menu stayed open"
    state_dropped() { ! grep -q 'name="filterState"' "$standalone_settings"; }
    wait_for 30 state_dropped || fail "Reset to default state did not reset the plug-in's state"
    wait_for 30 settled_geometry || fail "the window never settled after the reset"
    holds_editor "$w115" "$h115" || fail "after Reset to default state the window is ${WIDTH}x$HEIGHT, not 115 %"
    scale_stored 1.15 || fail "the reset changed the stored size: $(cat "$settings" 2> /dev/null)"
    echo "reset to the default state: still 115 %"

    # The preset menu opens whole at 115 %: shorter than the most a menu may take of the screen
    # (JUCE leaves 24 of the menu's units free), where a menu that scrolls stands.
    click_scaled_key "$preset_x100" "$preset_y100"
    wait_for 30 window_shown menu || fail "the preset key opened no menu"
    sleep 0.7
    menu_geometry || fail "the preset menu has no window"
    keep_picture "$MX" "$MY" "$MWIDTH" "$MHEIGHT" e2e_preset_menu_full_hd_115
    local tallest=$(( 1080 - 24 * 115 / 100 ))
    echo "preset menu at 115 %: ${MWIDTH}x$MHEIGHT at $MX,$MY (a menu that scrolls stands $tallest high)"
    [ "$MHEIGHT" -lt $(( tallest - 2 )) ] && [ "$MY" -ge 0 ] && [ $(( MY + MHEIGHT )) -le 1080 ] \
        && [ "$MX" -ge 0 ] && [ $(( MX + MWIDTH )) -le 1920 ] \
        || fail "the preset menu (${MWIDTH}x$MHEIGHT at $MX,$MY) does not open whole at 115 %: it scrolls"
    press_keys Escape
    wait_for 30 window_gone menu || fail "Escape left the preset menu open"
    close_window
    echo "PASSED: on 1920 x 1080, 115 % picked comes back after a restart and a reset; the preset menu opens whole at it"
}

# With the input unmuted the notice above the editor is gone: 85 % fits 1366 x 768 whole.
sizes_on_laptop() {
    python3 - "$standalone_settings" << 'EOF_PY'
import sys, xml.etree.ElementTree as tree
doc = tree.parse (sys.argv[1])
root = doc.getroot()
for v in root.findall ("VALUE"):
    if v.get ("name") == "shouldMuteInput":
        root.remove (v)
tree.SubElement (root, "VALUE", name = "shouldMuteInput", val = "0")
doc.write (sys.argv[1])
EOF_PY
    [ $? -eq 0 ] || fail "could not unmute the input in $standalone_settings"
    store_scale "$settings" 0.7
    read -r _ w85 h85 <<< "$("$centres" 0.85 | grep '^scale 0.85 ' | cut -d' ' -f2-)"
    layout="$("$centres" 1.15)" || fail "the key-centres helper did not run"
    read -r _ skin_x100 skin_y100 <<< "$(grep '^skin ' <<< "$layout")"
    read -r _ editor_w editor_h <<< "$(grep '^editor ' <<< "$layout")"
    # The helper lays out at the size this screen gives it (70 %): back to 100 % units.
    skin_x100=$(( skin_x100 * 1000 / editor_w ))
    skin_y100=$(( skin_y100 * 1000 / editor_w ))
    view_items="$(grep '^viewitem ' <<< "$layout" | awk -v w="$editor_w" '{ printf "%s %s %d\n", $1, $2, $3 * 1000 / w }')"

    start_program
    frame_w=$(( WIDTH - editor_w ))
    frame_h=$(( HEIGHT - editor_h ))
    echo "laptop, input unmuted: window ${WIDTH}x$HEIGHT at 70 % (frame ${frame_w}x$frame_h)"
    pick_view_size 11
    wait_for 30 holds_editor "$w85" "$h85" || fail "85 % left the window at ${WIDTH}x$HEIGHT"
    wait_for 30 scale_stored 0.85 || fail "the settings file does not store 0.85: $(cat "$settings" 2> /dev/null)"
    editor_w=$w85
    editor_h=$h85
    close_window
    start_program
    wait_for 20 holds_editor "$w85" "$h85" \
        || fail "after a restart the window is ${WIDTH}x$HEIGHT, not the 85 % the view menu let a musician pick"
    on_screen 1366 768 || fail "the window at 85 % (${WIDTH}x$HEIGHT at $X,$Y) is not whole on the screen"
    close_window
    echo "PASSED: on 1366 x 768 with the input unmuted, 85 % picked from the view menu comes back after a restart"
}

if [ "$ZELK_E2E_DISPLAY_UP" = full_hd ]; then
    sizes_on_full_hd
    exit 0
fi
# ==== End of sizes kept ===================================================================

if [ "$ZELK_E2E_DISPLAY_UP" = laptop ]; then
    # --- A laptop's screen, 175 % stored (from a larger screen, or another machine).
    store_scale "$settings" 1.75
    layout="$("$centres")" || fail "the key-centres helper did not run"
    read -r _ editor_w editor_h <<< "$(grep '^editor ' <<< "$layout")"
    read -r _ skin_x skin_y <<< "$(grep '^skin ' <<< "$layout")"
    read -r _ seq_x seq_y <<< "$(grep '^seq ' <<< "$layout")"
    read -r _ close_right close_top <<< "$(grep '^close ' <<< "$layout")"
    view_item() { grep "^viewitem $1 " <<< "$layout" | cut -d' ' -f3; }

    start_program
    echo "laptop, 175 % stored: window at $X,$Y size ${WIDTH}x$HEIGHT"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $(( X + WIDTH )) -le 1366 ] && [ $(( Y + HEIGHT )) -le 768 ] \
        || fail "the window (${WIDTH}x$HEIGHT at $X,$Y) is not whole on the 1366 x 768 screen"
    [ "$editor_w $editor_h" = "700 605" ] || fail "on 1366 x 768 the editor would open at ${editor_w}x$editor_h, not 70 % (700x605)"
    [ $(( WIDTH - editor_w )) -le 16 ] && [ $(( HEIGHT - editor_h )) -le 100 ] \
        || fail "the window (${WIDTH}x$HEIGHT) does not hold the editor at 70 %"

    # The view menu: a click on 130 % or 175 % leaves the menu open; 70 % is picked and stored.
    click_key "$skin_x" "$skin_y"
    wait_for 30 window_shown menu || fail "the skin key opened no view menu"
    sleep 0.5
    menu_geometry || fail "the view menu has no window"
    for id in 14 16; do
        click $(( MX + 24 )) $(( MY + $(view_item "$id") ))
        sleep 0.7
        window_shown menu || fail "a click on view menu item $id (130 % / 175 %) picked it: the menu closed"
        geometry && [ $(( X + WIDTH )) -le 1366 ] && [ $(( Y + HEIGHT )) -le 768 ] || fail "item $id changed the window to ${WIDTH}x$HEIGHT"
    done
    keep_picture "$MX" "$MY" "$MWIDTH" "$MHEIGHT" e2e_view_menu_laptop
    click $(( MX + 24 )) $(( MY + $(view_item 10) ))
    wait_for 30 window_gone menu || fail "a click on 70 % did not pick it"
    wait_for 30 scale_stored 0.7 || fail "70 % was not stored: $(cat "$settings" 2> /dev/null)"
    echo "view menu: 130 % and 175 % can't be picked, 70 % can"

    # The SEQ menu opens whole, in columns, in both skins.
    for skin in noche zelk; do
        if [ "$skin" = zelk ]; then
            click_key "$skin_x" "$skin_y"
            wait_for 30 window_shown menu || fail "the skin key opened no view menu"
            sleep 0.5
            menu_geometry || fail "the view menu has no window"
            click $(( MX + 24 )) $(( MY + $(view_item 2) ))
            wait_for 30 window_gone menu || fail "ZELK was not picked"
            sleep 0.5
            # ZELK's display face is wider: the top row's keys move with the title.
            layout="$("$centres")" || fail "the key-centres helper did not run"
            read -r _ seq_x seq_y <<< "$(grep '^seq ' <<< "$layout")"
        fi
        click_key "$seq_x" "$seq_y"
        wait_for 30 window_shown menu || fail "the SEQ key opened no menu"
        sleep 0.7
        menu_geometry || fail "the SEQ menu has no window"
        echo "SEQ menu ($skin): ${MWIDTH}x$MHEIGHT at $MX,$MY"
        keep_picture "$MX" "$MY" "$MWIDTH" "$MHEIGHT" "e2e_seq_menu_laptop_$skin"
        [ "$MX" -ge 0 ] && [ "$MY" -ge 0 ] && [ $(( MX + MWIDTH )) -le 1366 ] && [ "$MHEIGHT" -lt 730 ] \
            || fail "the SEQ menu ($skin, ${MWIDTH}x$MHEIGHT at $MX,$MY) does not open whole: it scrolls or leaves the screen"
        press_keys Escape
        wait_for 30 window_gone menu || fail "Escape left the SEQ menu open"
    done

    ! jack_spoke || fail "libjack printed on the console: $(grep -iE "jack|server" "$home/app.log" | head -n 3)"
    close_window
    echo "PASSED: on 1366 x 768 the window opened whole at 70 % with 175 % stored; 130 % and 175 % can't be picked; the SEQ menu opens whole in both skins"
    sizes_on_laptop
    exit 0
fi

# --- First start, at the 85 % stored at the earlier place.
store_scale "$earlier_settings" 0.85

start_program
[ -f "$settings" ] && [ ! -e "$earlier_settings" ] && [ ! -e "$HOME/Ombrix" ] \
    || fail "the settings file was not moved from $earlier_settings to $settings"
echo "settings moved to $settings"

read_layout
[ "$editor_w $editor_h" = "$small_w $small_h" ] || fail "the helper sees ${editor_w}x$editor_h, not the stored 85 %"
echo "editor ${editor_w}x${editor_h}; at 130 % ${large_w}x$large_h"
frame_w=$(( WIDTH - editor_w ))
frame_h=$(( HEIGHT - editor_h ))
echo "window at $X,$Y size ${WIDTH}x$HEIGHT (frame ${frame_w}x$frame_h)"
# The frame is a thin border on each side and the title and notice bars above; a window
# opened at another scale leaves hundreds of pixels instead.
[ "$frame_w" -ge 0 ] && [ "$frame_w" -le 16 ] && [ $(( frame_w % 2 )) -eq 0 ] \
    && [ "$frame_h" -ge 0 ] && [ "$frame_h" -le 100 ] \
    || fail "the window (${WIDTH}x$HEIGHT) does not hold the editor at the stored 85 % (${editor_w}x$editor_h)"

! jack_spoke || fail "libjack printed on the console: $(grep -iE "jack|server" "$home/app.log" | head -n 3)"
echo "no word from libjack on the console"

# --- The next-preset key and SAVE. The first preset is INIT; the next key walks the rows in
# the preset menu's order: HYPNOS row by row (11 rows), then ZAPS. SAVE's chooser proposes
# the preset's name. Nothing but the clicks can have changed it.
expected_at() { grep "^order $1 " <<< "$layout" | cut -d' ' -f3-; }
steps=0
for checkpoint in 1 2 11 12 13; do
    while [ "$steps" -lt "$checkpoint" ]; do
        click_key "$next_x" "$next_y"
        steps=$(( steps + 1 ))
    done
    sleep 0.5
    save_preset
    expected="$(expected_at "$checkpoint")"
    [ -n "$expected" ] || fail "the helper lists no row $checkpoint"
    [ "$name" = "$expected" ] || fail "after $checkpoint steps of the next key the preset is \"$name\", not \"$expected\" as the menu lists it"
    grep -q "presetName=\"$name\"" "$saved" || fail "the file does not carry its name"
    if [ "$checkpoint" -eq 1 ]; then
        first_saved="$saved"
        first_name="$name"
    fi
done
echo "the next key walked INIT, HYPNOS and into ZAPS in the menu's order (last: $name)"

# --- The view menu's 130 %: the fifth size, after the two skins and 70 %, 85 %, 100 %, 115 %.
pick_from_menu "$skin_x" "$skin_y" Down Down Down Down Down Down Down
wait_for 30 size_is $(( large_w + frame_w )) $(( large_h + frame_h )) \
    || fail "130 % left the window at ${WIDTH}x$HEIGHT, not $(( large_w + frame_w ))x$(( large_h + frame_h ))"
echo "130 %: window ${WIDTH}x$HEIGHT"
wait_for 30 scale_stored 1.3 || fail "the settings file does not store 1.3: $(cat "$settings" 2> /dev/null)"

close_window
echo "closed with the close key"

# --- Second start: back at 130 %.
read_layout
[ "$editor_w $editor_h" = "$large_w $large_h" ] || fail "the helper sees ${editor_w}x$editor_h after the restart, not 130 %"
start_program
[ "$WIDTH" -eq $(( large_w + frame_w )) ] && [ "$HEIGHT" -eq $(( large_h + frame_h )) ] \
    || fail "after a restart the window is ${WIDTH}x$HEIGHT, not $(( large_w + frame_w ))x$(( large_h + frame_h ))"
echo "restarted at 130 %: window ${WIDTH}x$HEIGHT"

# --- PORTS, the last item of the MIDI key's menu, opens the device settings; Escape closes them.
pick_from_menu "$midi_x" "$midi_y" Up
wait_for 30 window_shown "Audio/MIDI Settings" || fail "PORTS opened no device settings"
echo "PORTS opened the audio and MIDI device settings"
sleep 0.5
press_keys Escape
wait_for 30 window_gone "Audio/MIDI Settings" || fail "Escape left the device settings open"

close_window

# --- Third start: the title, the undo keys and the engine key's right-click.
read_layout
start_program
border=$(( (WIDTH - editor_w) / 2 ))
editor_left=$(( X + border ))
editor_top=$(( Y + HEIGHT - border - editor_h ))

# The title deciphers in about a second and a half; then the screen must show it whole.
sleep 3
xwd -root -silent > "$home/screen.xwd" || fail "xwd could not dump the screen"
title_report="$("$title_check" "$home/screen.xwd" "$editor_left" "$editor_top" ${pictures:+"$pictures"})" \
    || fail "the title did not land: $title_report"
echo "title: $title_report"

# A tooltip window lives only while the pointer is over the editor. The pointer rests on EDGE:
# after the tooltips' delay its tip shows below and right of it, and once the pointer has left
# the window the tip is gone. The area the tip opens into is held against itself before the tip
# (a tenth of a second on the knob), with the tip, and after; the knob itself, which answers the
# pointer in its own way, stays above that area.
tip_area() {
    xwd -root -silent | convert xwd:- -crop "360x140+$(( editor_left + edge_x + 10 ))+$(( editor_top + edge_y + 30 ))" +repage "png:$home/$1.png" 2> /dev/null
}
changed_pixels() { compare -metric AE "$home/$1.png" "$home/$2.png" null: 2>&1 | cut -d' ' -f1; }
if command -v xwd > /dev/null && command -v convert > /dev/null && command -v compare > /dev/null; then
    xdotool mousemove --sync $(( editor_left + edge_x )) $(( editor_top + edge_y ))
    sleep 0.1
    tip_area tip-before
    sleep 2
    tip_area tip-shown
    xdotool mousemove --sync $(( X + WIDTH + 40 )) $(( Y + HEIGHT / 2 ))
    sleep 1
    tip_area tip-after
    shown="$(changed_pixels tip-before tip-shown)"
    after="$(changed_pixels tip-before tip-after)"
    [ "${shown:-0}" -gt 2000 ] 2> /dev/null || fail "no tip showed while the pointer rested on EDGE ($shown pixels changed)"
    [ "${after:-99999}" -lt 200 ] 2> /dev/null || fail "the tip stayed after the pointer left the window ($after pixels changed)"
    [ -n "$pictures" ] && cp "$home/tip-shown.png" "$pictures/e2e-tip-on-edge.png"
    echo "tip: $shown pixels showed it on EDGE, $after differed once the pointer had left"
fi

# The value a saved preset holds for a parameter.
param_in() {
    python3 - "$1" "$2" << 'EOF_PY'
import sys, xml.etree.ElementTree as tree
for p in tree.parse (sys.argv[1]).getroot().iter ("PARAM"):
    if p.get ("id") == sys.argv[2]:
        print (p.get ("value"))
EOF_PY
}

# Keys go to the window under the pointer, held as a hand holds them.
press_chord() {
    local modifiers="$1" key="$2"
    xdotool keydown $modifiers
    sleep 0.1
    xdotool key "$key"
    sleep 0.1
    xdotool keyup $modifiers
    sleep 0.5
}

# One wheel notch up on EDGE, before anything in the window was clicked: nothing holds the
# keyboard focus, so the keys reach the window's frame first.
xdotool mousemove --sync $(( editor_left + edge_x )) $(( editor_top + edge_y ))
sleep 0.5
xdotool click 4
sleep 0.5
press_chord ctrl z
save_preset
undone="$(param_in "$saved" edge)"
press_chord "ctrl shift" z
save_preset
redone="$(param_in "$saved" edge)"
[ -n "$undone" ] && [ -n "$redone" ] || fail "the saved presets hold no EDGE"
[ "$undone" != "$redone" ] || fail "Ctrl+Z and Ctrl+Shift+Z left EDGE at $undone: the wheel, the undo or the redo did nothing"
press_chord ctrl z
save_preset
[ "$(param_in "$saved" edge)" = "$undone" ] || fail "Ctrl+Z did not take EDGE back to $undone"
press_chord ctrl y
save_preset
[ "$(param_in "$saved" edge)" = "$redone" ] || fail "Ctrl+Y did not bring EDGE back to $redone"
echo "EDGE: $undone after Ctrl+Z, $redone after the wheel notch came back with Ctrl+Shift+Z and Ctrl+Y"

# KNIFE plays; a right-click on GLASS opens its MIDI menu (Escape closes it) and no more.
engine="$(param_in "$saved" engine)"
[ "$engine" = "0" ] || [ "$engine" = "0.0" ] || fail "KNIFE does not play at the start (engine $engine)"
xdotool mousemove --sync $(( editor_left + glass_x )) $(( editor_top + glass_y ))
sleep 0.3
xdotool mousedown 3
sleep 0.1
xdotool mouseup 3
wait_for 30 window_shown menu || fail "a right-click on GLASS opened no MIDI menu"
sleep 0.5
press_keys Escape
wait_for 30 window_gone menu || fail "Escape left the MIDI menu open"
save_preset
[ "$(param_in "$saved" engine)" = "$engine" ] || fail "a right-click on GLASS changed the engine"
echo "a right-click on GLASS opened its MIDI menu and left KNIFE playing"

close_window

# === Gestures under a window manager ==========================================================
# openbox, like XFCE and KDE, keeps Alt+drag for moving a window, so a lane or pad drag answers
# to Ctrl. Under openbox (started here when none runs yet): a Ctrl stroke across the EDGE lane
# draws BITE, as a saved preset shows (BITE of the stroked steps at the stroke's height, EDGE
# as it was); a right-click on the pad panel's pad and one on the EDGE knob each open their
# MIDI menu at the pointer.
# near <a> <b>: the two screen positions lie at most 8 pixels apart (a menu's border, scaled).
near() { local d=$(( $1 - $2 )); [ "${d#-}" -le 8 ]; }
# A corner of the open menu stands at the pointer (which corner depends on the room around it).
menu_at() {
    menu_geometry || return 1
    { near "$MX" "$1" || near $(( MX + MWIDTH )) "$1"; } && { near "$MY" "$2" || near $(( MY + MHEIGHT )) "$2"; }
}
wm_running() { ! command -v xprop > /dev/null || xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; }
# The open menu and the room around it as a PNG in the pictures' folder, a red ring where the
# pointer is (a screen dump leaves the pointer out).
keep_menu_with_pointer() {
    [ -n "$pictures" ] && command -v convert > /dev/null || return 0
    mkdir -p "$pictures"
    local left=$(( MX - 40 )) top=$(( MY - 40 ))
    [ "$left" -ge 0 ] || left=0
    [ "$top" -ge 0 ] || top=0
    xwd -root -silent | convert xwd:- -crop "$(( MWIDTH + 80 ))x$(( MHEIGHT + 80 ))+$left+$top" +repage \
        -fill none -stroke red -strokewidth 2 -draw "circle $(( $1 - left )),$(( $2 - top )) $(( $1 - left + 6 )),$(( $2 - top ))" \
        "png:$pictures/$3.png" 2> /dev/null || true
}
# right_click_opens_menu_at <x> <y> <what> <picture name>
right_click_opens_menu_at() {
    xdotool mousemove --sync "$1" "$2"
    sleep 0.3
    xdotool mousedown 3
    sleep 0.1
    xdotool mouseup 3
    wait_for 30 window_shown menu || fail "a right-click on $3 opened no MIDI menu"
    sleep 0.5
    menu_at "$1" "$2" || fail "$3's MIDI menu (${MWIDTH}x$MHEIGHT at $MX,$MY) did not open at the pointer ($1,$2)"
    keep_menu_with_pointer "$1" "$2" "$4"
    press_keys Escape
    wait_for 30 window_gone menu || fail "Escape left $3's MIDI menu open"
    echo "$3: its MIDI menu opened at the pointer ($1,$2), the menu at $MX,$MY"
}
gestures_under_a_window_manager() {
    local wm_pid=""
    if command -v openbox > /dev/null; then
        # Without --replace openbox leaves a screen that has a window manager and ends.
        openbox --sm-disable > "$home/openbox.log" 2>&1 &
        wm_pid=$!
        sleep 1
        kill -0 "$wm_pid" 2> /dev/null || wm_pid=""
        wait_for 30 wm_running || fail "openbox did not take the screen: $(cat "$home/openbox.log")"
    fi
    wm_running && echo "a window manager runs${wm_pid:+ (openbox, started here)}" || echo "no window manager (openbox is not installed)"

    read_layout
    read -r _ lane_x lane_y lane_w lane_h <<< "$(grep '^edgelane ' <<< "$layout")"
    read -r _ padkey_x padkey_y <<< "$(grep '^padkey ' <<< "$layout")"
    read -r _ pad_x pad_y <<< "$(grep '^pad ' <<< "$layout")"
    [ -n "$lane_h" ] && [ -n "$pad_y" ] || fail "the key-centres helper names no lane or pad"
    start_program
    border=$(( (WIDTH - editor_w) / 2 ))
    editor_left=$(( X + border ))
    editor_top=$(( Y + HEIGHT - border - editor_h ))

    save_preset
    cp "$saved" "$home/before-stroke.tornavel"
    # The stroke at 85 % of the lane's height, from the third step to the seventh, Ctrl held
    # from before the press to after the release.
    local y=$(( editor_top + lane_y + lane_h * 15 / 100 )) column
    column_x() { echo $(( editor_left + lane_x + (2 * $1 + 1) * lane_w / 32 )); }
    xdotool mousemove --sync "$(column_x 2)" "$y"
    sleep 0.3
    xdotool keydown ctrl
    sleep 0.1
    xdotool mousedown 1
    for column in 3 4 5 6; do
        sleep 0.1
        xdotool mousemove --sync "$(column_x "$column")" "$y"
    done
    sleep 0.1
    xdotool mouseup 1
    sleep 0.1
    xdotool keyup ctrl
    sleep 0.5
    # The lanes as they show the stroke: the EDGE lane and the BITE strip under it.
    keep_picture $(( editor_left + lane_x - 8 )) $(( editor_top + lane_y - 8 )) $(( lane_w + 16 )) $(( lane_h * 3 / 2 + 16 )) e2e_lanes_after_ctrl_stroke
    save_preset
    local step bite edge was
    for step in 3 4 5 6 7; do
        bite="$(param_in "$saved" "bite$step")"
        edge="$(param_in "$saved" "edge$step")"
        was="$(param_in "$home/before-stroke.tornavel" "edge$step")"
        [ -n "$bite" ] && [ -n "$edge" ] || fail "the saved preset holds no BITE or EDGE for step $step"
        [ "$edge" = "$was" ] || fail "the Ctrl stroke changed EDGE $step ($was to $edge) instead of drawing BITE"
        awk -v v="$bite" 'BEGIN { exit !(v > 0.78 && v < 0.92) }' \
            || fail "after the Ctrl stroke at 85 % BITE $step is $bite (it was $(param_in "$home/before-stroke.tornavel" "bite$step"))"
    done
    echo "a Ctrl stroke across the EDGE lane drew BITE 3 to 7 at about 85 % and left EDGE as it was"

    right_click_opens_menu_at $(( editor_left + edge_x + 6 )) $(( editor_top + edge_y + 4 )) "the EDGE knob" e2e_midi_menu_edge_knob
    click_key "$padkey_x" "$padkey_y"
    sleep 1
    right_click_opens_menu_at $(( editor_left + pad_x + 30 )) $(( editor_top + pad_y - 20 )) "the pad panel's pad" e2e_midi_menu_pad_panel

    close_window
    if [ -n "$wm_pid" ]; then
        kill "$wm_pid" 2> /dev/null
        wait "$wm_pid" 2> /dev/null
    fi
}
gestures_under_a_window_manager
# === end of the gestures under a window manager ==============================================

echo "PASSED: the next presets follow the menu, the first $first_name, saved as $first_saved; 85 % at the first start, 130 % chosen, kept and restored; PORTS opens the device settings; the title lands; the wheel's step undoes and redoes from the keys; a right-click leaves the engine alone"
