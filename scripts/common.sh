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
