#!/usr/bin/env bash
# What the standalone program costs as a musician runs it: music playing into it and its window
# open. The script starts a JACK server of its own (dummy driver, 48 kHz, blocks of 256, a name
# no other server has), the program with its window on a virtual display and its input unmuted
# in a settings file of its own (HOME points at a scratch folder), and a metronome (jack_metro,
# 120 BPM) into both of the program's inputs. After the program has settled it reads each
# thread's CPU time from /proc/<pid>/task/*/stat, waits, reads again and prints each thread's
# share of one core and the whole process's over that time. Everything it starts it stops again,
# by process id.
#
# usage: bench/standalone_load.sh [--still] [--seconds N] [--scale S] [program]
#   --still      the picture still (the view menu's STILL: "animaRate" 2 in the editor's settings)
#   --seconds N  how long to measure (default 60)
#   --scale S    the window's size (default 1.0, 100 %)
#   program      the standalone program (default build/formats/ZelkTornavel_artefacts/Release/
#                Standalone/ZELK TORNAVEL)
# Needs jackd, jack_lsp, jack_connect, jack_metro and xvfb-run (scripts/setup.sh installs them).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
still=0
seconds=60
scale=1.0
app="$root/build/formats/ZelkTornavel_artefacts/Release/Standalone/ZELK TORNAVEL"
while [ $# -gt 0 ]; do
    case "$1" in
        --still) still=1 ;;
        --seconds) seconds="$2"; shift ;;
        --scale) scale="$2"; shift ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) app="$1" ;;
    esac
    shift
done
[ -x "$app" ] || { echo "no program at $app (build it: scripts/build.sh release)"; exit 1; }
for tool in jackd jack_lsp jack_connect jack_metro xvfb-run; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

if [ -z "${ZELK_LOAD_DISPLAY_UP:-}" ]; then
    extra=()
    [ "$still" = 1 ] && extra=(--still)
    exec xvfb-run -a -s "-screen 0 1920x1600x24" env ZELK_LOAD_DISPLAY_UP=1 \
        bash "$0" "${extra[@]}" --seconds "$seconds" --scale "$scale" "$app"
fi

# shellcheck source=../scripts/jack-session.sh
. "$root/scripts/jack-session.sh"
begin_session zelk-load

fail() {
    echo "FAILED: $*"
    [ -f "$home/app.log" ] && { echo "--- program output"; tail -n 20 "$home/app.log"; }
    exit 1
}
start_dummy_server "$home/jackd.log" || fail "no JACK server could start: $(tail -n 3 "$home/jackd.log")"

# The standalone wrapper's settings: JACK, the input not muted.
choose_jack '<VALUE name="shouldMuteInput" val="0"/>'
# The editor's settings: its size and, with --still, the still picture.
mkdir -p "$HOME/.config/Ombrix"
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo
    echo '<PROPERTIES>'
    echo "  <VALUE name=\"scale\" val=\"$scale\"/>"
    [ "$still" = 1 ] && echo '  <VALUE name="animaRate" val="2"/>'
    echo '</PROPERTIES>'
} > "$HOME/.config/Ombrix/ZELK TORNAVEL.settings"

"$app" > "$home/app.log" 2>&1 &
app_pid=$!
connected() { jack_lsp -c "$1" 2> /dev/null | grep -qx "   $2"; }
inputs_up() { connected "ZELK TORNAVEL:in_1" "system:capture_1" && connected "ZELK TORNAVEL:in_2" "system:capture_2"; }
wait_for 60 inputs_up || fail "the program's inputs are not connected"

jack_metro -n zelk-metro -b 120 > "$home/metro.log" 2>&1 &
player_pid=$!
metro_plays() {
    jack_connect zelk-metro:120_bpm "ZELK TORNAVEL:in_1" > /dev/null 2>&1
    jack_connect zelk-metro:120_bpm "ZELK TORNAVEL:in_2" > /dev/null 2>&1
    connected "ZELK TORNAVEL:in_1" zelk-metro:120_bpm && connected "ZELK TORNAVEL:in_2" zelk-metro:120_bpm
}
wait_for 30 metro_plays || fail "the metronome could not be connected to the program's inputs"

# Let the window open, decipher its title and settle.
sleep 8
kill -0 "$app_pid" 2> /dev/null || fail "the program quit"

# CPU ticks of each thread (utime + stime, fields 14 and 15 after the name) and its name.
snapshot() {
    for stat in /proc/"$app_pid"/task/*/stat; do
        local tid line name rest
        tid="$(basename "$(dirname "$stat")")"
        line="$(cat "$stat" 2> /dev/null)" || continue
        name="${line#*(}"
        name="${name%)*}"
        rest="${line##*) }"
        # shellcheck disable=SC2086 # the fields, split
        set -- $rest
        echo "$tid $(( ${12} + ${13} )) $name"
    done
}
process_ticks() {
    local line rest
    line="$(cat /proc/"$app_pid"/stat)"
    rest="${line##*) }"
    # shellcheck disable=SC2086
    set -- $rest
    echo $(( ${12} + ${13} ))
}
hz="$(getconf CLK_TCK)"
before="$(snapshot)"
process_before="$(process_ticks)"
start_ns="$(date +%s%N)"
sleep "$seconds"
kill -0 "$app_pid" 2> /dev/null || fail "the program quit while measured"
after="$(snapshot)"
process_after="$(process_ticks)"
elapsed="$(( ($(date +%s%N) - start_ns) / 1000000 ))"

echo "ZELK TORNAVEL on JACK (dummy, 48 kHz, 256), metronome 120 BPM in, window at $scale$([ "$still" = 1 ] && echo ', STILL'), ${elapsed} ms"
echo "thread                     share of one core"
while read -r tid ticks name; do
    was="$(echo "$before" | awk -v t="$tid" '$1 == t { print $2 }')"
    [ -n "$was" ] || was=0
    label="$name"
    [ "$tid" = "$app_pid" ] && label="$name (message thread)"
    awk -v a="$ticks" -v b="$was" -v hz="$hz" -v ms="$elapsed" -v l="$label" -v t="$tid" \
        'BEGIN { printf "%-26s %6.2f %%   (tid %s)\n", l, 100.0 * (a - b) / hz / (ms / 1000.0), t }'
done <<< "$after"
awk -v a="$process_after" -v b="$process_before" -v hz="$hz" -v ms="$elapsed" \
    'BEGIN { printf "%-26s %6.2f %%\n", "whole process", 100.0 * (a - b) / hz / (ms / 1000.0) }'
