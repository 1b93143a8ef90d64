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

# A line that a terminal would overwrite in place: dpkg's "(Reading database ... 5%" counts up
# with carriage returns, and apt ends its lines with one. What stays on the screen is the last
# stretch that holds a word; empty when none does.
last_of_overwritten() {
    local line="$1" part
    while [[ "$line" == *$'\r'* ]]; do
        part="${line##*$'\r'}"
        [ -z "${part//[[:space:]]/}" ] || { printf '%s' "$part"; return 0; }
        line="${line%$'\r'*}"
    done
    printf '%s' "$line"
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
            line="$(last_of_overwritten "$line")"
            [ -n "$line" ] || continue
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
                line="$(last_of_overwritten "$pending$line")"
                [ -z "$line" ] || printf '%s\n' "$line" >> "$log"
                return 0
            fi
            pending="$pending$line" # a timeout keeps what came of an unfinished line
            say "  $step: still at work after $((SECONDS - started)) s${last:+ (last: ${last:0:80})}"
            shown=$SECONDS
        fi
    done
}

# How long a long step (a build, a test run) may go without a word, in seconds: then it says
# what is still at work, and again every as many seconds while nothing else is said.
talk_every=15
skipped_tests=()

# keep_talking [--quiet] <step> <command...>: runs <command>, its output passing through line by
# line as it comes (--quiet: kept back, as > /dev/null would), and whenever it has said nothing
# for $talk_every s, one line naming what is still at work: the commands ninja runs (the files
# they compile or link) and the tests ctest started and has not finished. Returns the command's
# status. The tests ctest reports skipped are left in skipped_tests, for say_why_skipped.
keep_talking() {
    local quiet=0
    if [ "$1" = --quiet ]; then quiet=1; shift; fi
    local step="$1" started=$SECONDS line="" pending="" fd pid status at_work
    shift
    local -A test_names=() test_started=()
    skipped_tests=()
    exec {fd}< <(exec "$@")
    pid=$!
    while :; do
        if IFS= read -r -t "$talk_every" -u "$fd" line; then
            line="$pending$line"
            pending=""
            ((quiet)) || printf '%s\n' "$line"
            # ctest: "    Start 12: Suite.Name", then "12/40 Test #12: Suite.Name ....   Passed".
            if [[ "$line" =~ ^\ *Start\ +([0-9]+):\ (.+)$ ]]; then
                test_names[${BASH_REMATCH[1]}]="${BASH_REMATCH[2]}"
                test_started[${BASH_REMATCH[1]}]=$SECONDS
            elif [[ "$line" =~ ^\ *[0-9]+/[0-9]+\ +Test\ +#([0-9]+):\ ([^ ]+)\ .*\*\*\*Skipped ]]; then
                skipped_tests+=("${BASH_REMATCH[2]}")
                unset "test_names[${BASH_REMATCH[1]}]"
            elif [[ "$line" =~ ^\ *[0-9]+/[0-9]+\ +Test\ +#([0-9]+): ]]; then
                unset "test_names[${BASH_REMATCH[1]}]"
            fi
        else
            status=$?
            if ((status <= 128)); then # the end of the output
                [ -z "$pending$line" ] || ((quiet)) || printf '%s\n' "$pending$line"
                break
            fi
            pending="$pending$line" # a timeout keeps what came of an unfinished line
            line=""
            at_work="$(ninja_at_work "$pid")"
            local n shown=0
            for n in "${!test_names[@]}"; do
                if ((shown == 4)); then at_work="$at_work, and $(( ${#test_names[@]} - 4 )) more"; break; fi
                at_work="${at_work:+$at_work, }${test_names[$n]} ($((SECONDS - test_started[$n])) s)"
                shown=$((shown + 1))
            done
            say "  $step: still at work after $((SECONDS - started)) s${at_work:+: $at_work}"
        fi
    done
    exec {fd}<&-
    status=0
    wait "$pid" || status=$?
    return "$status"
}

# ninja_at_work <pid>: what the ninja processes under process <pid> are running, for example
# "compiling unity_0_cxx.cxx of ZelkTornavel (62 s), linking zelk_tests (8 s)"; nothing when none.
ninja_at_work() {
    local root="$1" stat rest pid ppid now ticks kids=() args cmd out what said=""
    local -A children=()
    [ -r /proc/uptime ] || return 0
    # Every process's parent, from /proc/<pid>/stat: the fields after the command's name, which
    # may itself hold spaces and parentheses.
    for stat in /proc/[0-9]*/stat; do
        read -r rest 2> /dev/null < "$stat" || continue
        pid="${rest%% *}"
        rest="${rest##*) }"
        ppid="${rest#* }"
        ppid="${ppid%% *}"
        children[$ppid]+=" $pid"
    done
    read -r now _ < /proc/uptime
    now="${now%.*}"
    ticks="$(getconf CLK_TCK 2> /dev/null || echo 100)"
    local todo=("$root")
    while ((${#todo[@]})); do
        pid="${todo[0]}"
        todo=("${todo[@]:1}")
        read -r -a kids <<< "${children[$pid]:-}"
        todo+=("${kids[@]}")
        [ "$(cat "/proc/$pid/comm" 2> /dev/null)" = ninja ] || continue
        # Each child of ninja runs one edge of the build.
        for pid in ${children[$pid]:-}; do
            mapfile -d '' args 2> /dev/null < "/proc/$pid/cmdline" || continue
            ((${#args[@]})) || continue
            cmd=" ${args[*]} "
            out=""
            if [[ "$cmd" =~ \ -o\ +\"([^\"]+)\" ]] || [[ "$cmd" =~ \ -o\ +([^ ]+)\  ]]; then
                out="${BASH_REMATCH[1]}"
            fi
            if [ -n "$out" ] && [[ "$cmd" == *" -c "* ]]; then
                what="compiling $(basename "${out%.o}")"
                [[ "$out" =~ ([^/]+)\.dir/ ]] && what="$what of ${BASH_REMATCH[1]}"
            elif [ -n "$out" ]; then
                what="linking $(basename "$out")"
            else
                what="running $(basename "${args[0]}")"
            fi
            rest="$(cat "/proc/$pid/stat" 2> /dev/null)" || continue
            rest="${rest##*) }"
            read -r -a kids <<< "$rest"
            # The start time is the 22nd field of stat, the 20th after the command's name.
            what="$what ($(( now - ${kids[19]:-0} / ticks )) s)"
            said="${said:+$said, }$what"
        done
    done
    printf '%s' "$said"
}

# say_why_skipped <build folder>: each test keep_talking saw ctest skip, with the reason its
# output gives: a GoogleTest skip's message, else the last line it printed (a script's skip).
say_why_skipped() {
    local log="$1/Testing/Temporary/LastTest.log" name reason
    ((${#skipped_tests[@]})) || return 0
    say "${#skipped_tests[@]} tests skipped, and why:"
    [ -r "$log" ] || log=/dev/null
    awk -v names="$(printf '%s\n' "${skipped_tests[@]}")" '
        BEGIN { count = split(names, list, "\n"); for (i = 1; i <= count; i++) wanted[list[i]] = 1 }
        /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
        $0 == "Output:" && (name in wanted) { getline; inside = 1; message = ""; in_skip = 0; skip_at = ""; last = ""; next }
        !inside { next }
        $0 == "<end of output>" {
            inside = 0
            why[name] = message != "" ? message : skip_at != "" ? "skipped at " skip_at : last
            next
        }
        /^\[  SKIPPED \]/ { in_skip = 0; next }
        in_skip { if ($0 ~ /[^[:space:]]/) message = message (message == "" ? "" : " ") $0; next }
        /: Skipped$/ { in_skip = 1; skip_at = $0; sub(/: Skipped$/, "", skip_at); next }
        /[^[:space:]]/ { last = $0 }
        END { for (i = 1; i <= count; i++) if (list[i] != "") printf "%s\t%s\n", list[i], why[list[i]] }
    ' "$log" | while IFS=$'\t' read -r name reason; do
        say "  $name: ${reason:-no reason in its output (ctest -V -R '$name' shows all it said)}"
    done
}
