#!/usr/bin/env bash
# The standalone program itself on JACK: with JACK chosen in its settings file (as PORTS, or the
# Options button's settings, leave it), it joins the running server at start as "ZELK TORNAVEL"
# and connects its two inputs and two outputs to the system's ports; its MIDI input is there as
# "ZELK TORNAVEL MIDI:midi_in", and a JACK sequencer plays into it.
# The test runs a server of its own (jackd, dummy driver, a name no other server has) and stops
# it, the sequencer and the program by their process ids. Skipped (77) where one of JACK's tools
# or xvfb-run is missing or no server can start.
# usage: standalone_jack.sh <standalone program>
set -uo pipefail
app="$1"

for tool in jackd jack_lsp jack_connect jack_midiseq xvfb-run; do
    if ! command -v "$tool" > /dev/null; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done

if [ -z "${ZELK_JACK_DISPLAY_UP:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1000x24" env ZELK_JACK_DISPLAY_UP=1 bash "$0" "$@"
fi

# shellcheck source=../../scripts/jack-session.sh
. "$(dirname "$0")/../../scripts/jack-session.sh"
begin_session zelk-standalone

fail() {
    echo "FAILED: $*"
    echo "--- ports and connections"
    jack_lsp -c 2>&1
    [ -f "$home/app.log" ] && { echo "--- program output"; tail -n 40 "$home/app.log"; }
    exit 1
}

# The server: with real-time scheduling first, without it when that is not allowed here.
if ! start_dummy_server "$home/jackd.log"; then
    echo "SKIPPED: no JACK server can start here"
    tail -n 5 "$home/jackd.log"
    exit 77
fi

# shellcheck disable=SC2119 # JACK and nothing more
choose_jack

"$app" > "$home/app.log" 2>&1 &
app_pid=$!

# connected <port> <other port>: the two ports are connected.
connected() { jack_lsp -c "$1" 2> /dev/null | grep -qx "   $2"; }
all_connected() {
    connected "ZELK TORNAVEL:in_1" "system:capture_1" && connected "ZELK TORNAVEL:in_2" "system:capture_2" \
        && connected "ZELK TORNAVEL:out_1" "system:playback_1" && connected "ZELK TORNAVEL:out_2" "system:playback_2"
}
wait_for 60 all_connected || fail "the program's ports are not connected to the system's"
kill -0 "$app_pid" 2> /dev/null || fail "the program quit"

# Its own ports are these four and no more.
ports="$(jack_lsp "ZELK TORNAVEL:" 2> /dev/null | tr '\n' ' ')"
[ "$ports" = "ZELK TORNAVEL:in_1 ZELK TORNAVEL:in_2 ZELK TORNAVEL:out_1 ZELK TORNAVEL:out_2 " ] \
    || fail "the program's ports are $ports"

# Its MIDI input, a port of a client of its own (JUCE's client carries audio only).
midi_in="ZELK TORNAVEL MIDI:midi_in"
midi_ports() { jack_lsp "ZELK TORNAVEL MIDI:" 2> /dev/null | tr '\n' ' '; }
midi_port_open() { [ "$(midi_ports)" = "$midi_in " ]; }
wait_for 30 midi_port_open || fail "the program's MIDI ports are $(midi_ports)"
jack_lsp -t "$midi_in" 2> /dev/null | grep -q "midi" || fail "$midi_in is not a MIDI port"

# A JACK sequencer plays a note every quarter second into it; the program plays on.
jack_midiseq zelk-sequencer 12000 0 60 6000 > "$home/sequencer.log" 2>&1 &
player_pid=$!
plays_into_program() {
    jack_connect zelk-sequencer:out "$midi_in" > /dev/null 2>&1
    connected "$midi_in" zelk-sequencer:out
}
wait_for 30 plays_into_program || fail "the sequencer could not be connected to $midi_in"
sleep 2
kill -0 "$app_pid" 2> /dev/null || fail "the program quit while MIDI came in"
connected "$midi_in" zelk-sequencer:out || fail "the program dropped its MIDI input"

echo "PASSED: the program joined the JACK server with its inputs and outputs connected to the system's and its MIDI input open"
