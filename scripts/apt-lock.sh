# Waiting for apt's lock, sourced by setup.sh after common.sh. A machine's first minutes often
# belong to an automatic update that holds apt's and dpkg's locks; the set-up waits for it,
# saying so, rather than stopping at once.
#   wait_for_apt_lock <what> <deadline>   returns once no process holds a lock, or fails at
#                                         <deadline> (in $SECONDS) with the usual message

# The locks apt and dpkg take while they work.
apt_lock_files=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
# How long the set-up waits for them at most, in seconds.
apt_lock_limit=300

# Prints "<pid> (<command>)" of a process that holds a lock on one of apt_lock_files, of either
# kind (apt and dpkg take fcntl locks, flock takes its own); fails when none does. Reads
# /proc/locks, which anyone may read, so it needs no root.
apt_lock_holder() {
    local file dev inode key pid
    for file in "${apt_lock_files[@]}"; do
        [ -e "$file" ] || continue
        read -r dev inode < <(stat -L -c '%d %i' "$file" 2> /dev/null) || continue
        # /proc/locks names a file by major:minor:inode, the device numbers in hex.
        key="$(printf '%02x:%02x:%d' $(( ((dev >> 8) & 0xfff) | ((dev >> 32) & ~0xfff) )) \
                                     $(( (dev & 0xff) | ((dev >> 12) & ~0xff) )) "$inode")"
        # A waiting process's line carries "->" and holds nothing.
        pid="$(awk -v key="$key" '$2 != "->" && $6 == key { print $5; exit }' /proc/locks 2> /dev/null)"
        if [ -n "$pid" ]; then
            echo "$pid ($(cat "/proc/$pid/comm" 2> /dev/null || echo "gone"))"
            return 0
        fi
    done
    return 1
}

# wait_for_apt_lock <what> <deadline>: <what> is the step that waits ("apt-get update").
wait_for_apt_lock() {
    local what="$1" deadline="$2" holder started=$SECONDS told=$SECONDS
    holder="$(apt_lock_holder)" || return 0
    say "apt's lock is held by process $holder, another apt-get or dpkg (an automatic update?): waiting for it to finish, up to $(( (deadline - SECONDS + 59) / 60 )) minutes"
    while holder="$(apt_lock_holder)"; do
        if ((SECONDS >= deadline)); then
            say "gave up waiting for apt's lock after $((SECONDS - started)) s (process $holder still holds it)"
            fail "$what failed: another apt-get or dpkg is running (an automatic update?)" \
                 "wait for it to finish and run scripts/setup.sh again"
        fi
        if ((SECONDS - told >= 15)); then
            say "still waiting for apt's lock after $((SECONDS - started)) s, held by process $holder"
            told=$SECONDS
        fi
        sleep 1
    done
    say "apt's lock is free after $((SECONDS - started)) s: carrying on"
}
