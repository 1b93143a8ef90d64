# Shell helpers of the scripts that run the standalone program on a JACK server of their own
# (tests/standalone/standalone_jack.sh, bench/standalone_load.sh). Sourced, not run.

# begin_session <server name>: a scratch HOME ($home) that the script's exit removes after
# stopping, by their ids, the client that plays into the program ($player_pid), the program
# ($app_pid) and the server ($server_pid). JACK's clients look only for a server of that name
# (with this shell's id added, so no other server has it) and never start one themselves.
begin_session() {
    home="$(mktemp -d)"
    app_pid=""
    server_pid=""
    player_pid=""
    trap end_session EXIT
    export HOME="$home"
    unset XDG_CONFIG_HOME
    export JACK_DEFAULT_SERVER="$1-$$"
    export JACK_NO_START_SERVER=1
}

end_session() {
    stop "$player_pid"
    stop "$app_pid"
    stop "$server_pid"
    rm -rf "$home"
}

# choose_jack [value ...]: the standalone wrapper's settings in $HOME (where JUCE keeps them on
# Linux) choose JACK with the system's ports; each value a further line of them, such as
# '<VALUE name="shouldMuteInput" val="0"/>'.
choose_jack() {
    local settings="$HOME/.config/ZELK TORNAVEL.settings" value
    mkdir -p "$(dirname "$settings")"
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo
        echo '<PROPERTIES>'
        echo '  <VALUE name="audioSetup">'
        echo '    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>'
        echo '  </VALUE>'
        for value in "$@"; do
            echo "  $value"
        done
        echo '</PROPERTIES>'
    } > "$settings"
}

# stop <pid>: ends one process the caller started, by its id: politely first, then for good.
stop() {
    local pid="$1"
    [ -n "$pid" ] || return 0
    kill "$pid" 2> /dev/null
    for _ in $(seq 1 40); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.25
    done
    kill -KILL "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
}

# wait_for <seconds> <command...>: runs the command every quarter second until it succeeds.
wait_for() {
    local deadline=$(( SECONDS + $1 ))
    shift
    while [ "$SECONDS" -lt "$deadline" ]; do
        "$@" && return 0
        sleep 0.25
    done
    return 1
}

# start_dummy_server <log>: a server named $JACK_DEFAULT_SERVER on the dummy driver (48 kHz,
# blocks of 256), with real-time scheduling first and without it where that is not allowed.
# Sets server_pid, empty (and fails) when no server could start.
start_dummy_server() {
    local log="$1" realtime
    server_pid=""
    for realtime in "" "--no-realtime"; do
        # shellcheck disable=SC2086 # an empty option is no word at all
        jackd $realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$log" 2>&1 &
        server_pid=$!
        for _ in $(seq 1 40); do
            jack_lsp > /dev/null 2>&1 && return 0
            kill -0 "$server_pid" 2> /dev/null || break
            sleep 0.25
        done
        stop "$server_pid"
        server_pid=""
    done
    return 1
}
