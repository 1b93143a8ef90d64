#!/usr/bin/env bash
# The set-up's wait for apt's lock (scripts/apt-lock.sh), on lock files of the test's own so it
# needs no root and never blocks a real apt-get: another process holds one of them for a few
# seconds, as an automatic update holds apt's, with either kind of lock (flock's, and fcntl's as
# apt and dpkg take it). The wait says so, then carries on once the lock is free; with a deadline
# shorter than the hold it stops with the set-up's message; a free lock passes without a word.
#   apt_lock_wait.sh <scripts folder>
scripts="$1"
. "$scripts/common.sh"
. "$scripts/apt-lock.sh"
trap - ERR
set +e

command -v flock > /dev/null || { echo "flock is not installed"; exit 77; }
dir="$(mktemp -d)"
holders=()
cleanup() { for pid in "${holders[@]}"; do kill "$pid" 2> /dev/null; done; rm -rf "$dir"; }
trap cleanup EXIT
apt_lock_files=("$dir/lists-lock" "$dir/lock-frontend")
touch "${apt_lock_files[@]}"
failures=0
check() { # check <what> <condition...>
    local what="$1"
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# hold <kind> <file> <seconds>: another process holds the lock; returns once it does.
hold() {
    case "$1" in
        flock) flock -x "$2" sleep "$3" & ;;
        fcntl) python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "w"); fcntl.lockf(f, fcntl.LOCK_EX); time.sleep(float(sys.argv[2]))' "$2" "$3" & ;;
    esac
    holders+=($!)
    for _ in $(seq 100); do apt_lock_holder > /dev/null && return 0; sleep 0.05; done
    echo "FAILED: the $1 lock on $2 never showed in /proc/locks"
    exit 1
}

kinds=(flock)
if command -v python3 > /dev/null; then kinds+=(fcntl); else echo "python3 is missing: fcntl locks are not tried"; fi

for kind in "${kinds[@]}"; do
    # Held for 3 s, waited for with five minutes to spare: it waits, says so, and carries on.
    hold "$kind" "$dir/lock-frontend" 3
    started=$SECONDS
    out="$(wait_for_apt_lock "installing cmake" $((SECONDS + 300)) 2>&1)"
    status=$?
    check "$kind: the wait carries on once the lock is free" test "$status" -eq 0
    check "$kind: it waited for the lock ($((SECONDS - started)) s)" test $((SECONDS - started)) -ge 2
    check "$kind: it says whom it waits for" grep -q "apt's lock is held by process [0-9]* (" <<< "$out"
    check "$kind: it says it carries on" grep -q "apt's lock is free after" <<< "$out"
    wait
    holders=()

    # Held for longer than the deadline: the set-up's own message, soon after the deadline.
    hold "$kind" "$dir/lists-lock" 5
    started=$SECONDS
    out="$( (wait_for_apt_lock "apt-get update" $((SECONDS + 1))) 2>&1)"
    status=$?
    check "$kind: past the deadline it fails" test "$status" -eq 1
    check "$kind: and stops at the deadline ($((SECONDS - started)) s)" test $((SECONDS - started)) -le 3
    check "$kind: with the set-up's message" \
        grep -q "apt-get update failed: another apt-get or dpkg is running (an automatic update?)" <<< "$out"
    for pid in "${holders[@]}"; do kill "$pid" 2> /dev/null; done
    wait
    holders=()
done

# Free: not a word, no wait.
started=$SECONDS
out="$(wait_for_apt_lock "apt-get update" $((SECONDS + 300)) 2>&1)"
check "a free lock passes at once and silently" test $? -eq 0 -a -z "$out" -a $((SECONDS - started)) -le 1

echo "$failures failures"
[ "$failures" -eq 0 ]
