# Sourced by the scripts: their messages, and a last word on any failure. A step that fails
# without a message of its own still says which command failed and with what status.
#   . "$(dirname "$0")/common.sh"
set -Eeuo pipefail

script_name="$(basename "$0" .sh)"

say() { echo "$script_name: $*"; }

# fail <what failed> [<what to do>]: two lines at most, then exit 1.
fail() {
    echo "$script_name: $1" >&2
    if [ -n "${2:-}" ]; then echo "$script_name: $2" >&2; fi
    exit 1
}

trap 'status=$?; echo "$script_name: \"$BASH_COMMAND\" failed with status $status" >&2; exit $status' ERR

# The free space on the file system that holds a folder, in MB.
free_mb() { df -Pm "$1" 2> /dev/null | awk 'NR == 2 { print $4 }'; }

# need_space <folder> <MB> <for what>: stops early, before a step that would fail half-way.
need_space() {
    local free
    free="$(free_mb "$1")"
    if [ -n "$free" ] && [ "$free" -lt "$2" ]; then
        fail "only $free MB free on $(df -P "$1" | awk 'NR == 2 { print $6 }'); $3 needs about $2 MB" \
             "free some space there (or point TMPDIR or the build folder elsewhere) and run it again"
    fi
}

# <command> 2>&1 | show_progress <step> <log>: keeps the step's whole output in <log> and shows
# it is alive: its latest line at most every 5 s, and after 15 s without a word that it is
# still at work, so no step is silent for long.
show_progress() {
    local step="$1" log="$2" line="" pending="" last="" shown=-5 started=$SECONDS status
    : > "$log"
    while :; do
        if IFS= read -r -t 15 line; then
            line="$pending$line"
            pending=""
            printf '%s\n' "$line" >> "$log"
            [ -n "${line//[[:space:]]/}" ] || continue
            last="$line"
            if ((SECONDS - shown >= 5)); then
                say "  $step: ${line:0:110}"
                shown=$SECONDS
            fi
        else
            status=$?
            if ((status <= 128)); then # the end of the output
                [ -z "$pending$line" ] || printf '%s\n' "$pending$line" >> "$log"
                return 0
            fi
            pending="$pending$line" # a timeout keeps what came of an unfinished line
            say "  $step: still at work after $((SECONDS - started)) s${last:+ (last: ${last:0:80})}"
            shown=$SECONDS
        fi
    done
}
