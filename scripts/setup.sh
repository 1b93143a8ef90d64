#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, phase by phase, then
# fetches the embedded fonts. Idempotent: one line when everything is already there. Asks for
# sudo when not run as root. Waits up to five minutes for another apt-get or dpkg (an automatic
# update) to let go of apt's lock, and shows apt's progress while it works.
. "$(dirname "$0")/common.sh"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/apt-lock.sh"

# name|packages, in the order they are installed.
phases=(
    "build tools|build-essential cmake ninja-build ccache pkg-config git"
    "JUCE, the libraries it builds against and the XML parser|juce-modules-source libasound2-dev libjack-jackd2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libgl-dev libcurl4-gnutls-dev libexpat1-dev"
    "test and benchmark libraries and the instruction counter|libgtest-dev libgmock-dev libbenchmark-dev valgrind"
    "virtual display, window manager and window tools for the window tests|xvfb xauth x11-apps xdotool imagemagick openbox"
    "JACK server for the standalone program's JACK test|jackd2"
    "font tools|python3-fonttools fonts-mplus"
    "clang and its libFuzzer for the fuzz build|clang libclang-rt-dev"
)
# npm fetches the fonts; Debian's npm only when no Node.js with npm is present.
if ! command -v npm > /dev/null; then
    phases+=("npm, which fetches the fonts|npm")
fi

if ! command -v dpkg-query > /dev/null || ! command -v apt-get > /dev/null; then
    fail "this set-up installs Debian packages with apt-get, and this system has no apt-get or dpkg" \
         "install the equivalents of: $(printf '%s ' "${phases[@]#*|}")"
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2> /dev/null | grep -q "install ok installed"; }

# Counts the packages: $total in all, $missing_count of them not installed, and those per
# phase in missing.
count_missing() {
    local phase p packages wanted
    total=0
    missing_count=0
    missing=()
    for phase in "${phases[@]}"; do
        wanted=()
        read -r -a packages <<< "${phase#*|}"
        for p in "${packages[@]}"; do
            total=$((total + 1))
            installed "$p" || wanted+=("$p")
        done
        missing+=("${wanted[*]:-}")
        missing_count=$((missing_count + ${#wanted[@]}))
    done
}
count_missing

# Names the cause of a failed apt-get from its output, in two lines at most.
apt_failed() {
    local what="$1" log="$2"
    if grep -q "No space left on device" "$log"; then
        fail "$what failed: no space left on device ($(free_mb /var/cache/apt) MB free for apt)" \
             "free some space (apt-get clean removes downloaded packages) and run scripts/setup.sh again"
    elif grep -qE "Could not get lock|is held by process" "$log"; then
        fail "$what failed: another apt-get or dpkg is running (an automatic update?)" \
             "wait for it to finish and run scripts/setup.sh again"
    elif grep -qE "Certificate verification failed|certificate verify failed|server certificate" "$log"; then
        fail "$what failed: apt could not verify a package server's certificate (a proxy with its own certificate?)" \
             "add that certificate to /usr/local/share/ca-certificates and run update-ca-certificates, then scripts/setup.sh again"
    elif grep -qE "Temporary failure resolving|Could not resolve|Could not connect|Failed to fetch|Connection timed out|Unable to connect" "$log"; then
        fail "$what failed: the package servers could not be reached ($(grep -m1 -oE "(Failed to fetch|Could not resolve|Could not connect|Temporary failure resolving)[^\"]*" "$log" | head -c 160))" \
             "check the network and any proxy (Acquire::http::Proxy in /etc/apt/apt.conf.d/), then run scripts/setup.sh again; full output: $log"
    elif grep -q "Unable to locate package" "$log"; then
        fail "$what failed: $(grep -m1 -o "Unable to locate package.*" "$log") (not in apt's package lists)" \
             "this set-up needs Debian 12 (bookworm) or later with its main archive in /etc/apt/sources.list; full output: $log"
    else
        fail "$what failed: $(grep -E "^E: " "$log" | tail -n 1 | head -c 200)" "full output: $log"
    fi
}

# apt_get <what> <apt-get arguments...>: runs apt-get as root once apt's lock is free, its
# output in $log and its progress on the screen; fails with apt_failed's message. Should
# another apt-get or dpkg take the lock again in between, it waits again, within the same five
# minutes.
apt_get() {
    local what="$1" deadline=$((SECONDS + apt_lock_limit))
    shift
    while :; do
        wait_for_apt_lock "$what" "$deadline"
        # sudo clears the environment: the answers-free front end is handed over explicitly.
        if "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" 2>&1 \
            | show_progress "apt-get $1" "$log"; then
            return 0
        fi
        if grep -qE "Could not get lock|is held by process" "$log" && ((SECONDS < deadline)); then
            say "another apt-get or dpkg took apt's lock first: waiting again"
            sleep 5
            continue
        fi
        apt_failed "$what" "$log"
    done
}

if ((missing_count)); then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo > /dev/null \
            || fail "$missing_count packages are missing, and installing them needs root; sudo is not installed" \
                    "run scripts/setup.sh once as root"
        sudo_cmd=(sudo)
    fi
    need_space /var/cache/apt 2000 "installing the packages"
    export DEBIAN_FRONTEND=noninteractive
    log="${TMPDIR:-/tmp}/zelk-setup-apt.log"
    say "installing $missing_count of $total Debian packages (a fresh machine downloads about 600 MB; this takes a few minutes)"
    # jackd2 asks whether to give the audio group real-time rights; the answer is no, here
    # and in CI (the JACK tests run their server without them when need be).
    echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo_cmd[@]}" debconf-set-selections > "$log" 2>&1 \
        || fail "debconf-set-selections failed: $(tail -n 1 "$log" | head -c 200)" "full output: $log"
    say "updating apt's package lists"
    apt_get "apt-get update" update -q
    # apt-get update succeeds even when no server answered: its warnings say so.
    if grep -qE "^(W|E): (Failed to fetch|Some index files failed)" "$log"; then
        apt_failed "apt-get update" "$log"
    fi
    count=${#phases[@]}
    for i in "${!phases[@]}"; do
        [ -n "${missing[$i]}" ] || continue
        read -r -a wanted <<< "${missing[$i]}"
        plural="s"; [ "${#wanted[@]}" -eq 1 ] && plural=""
        say "[$((i + 1))/$count] ${phases[$i]%%|*}: ${#wanted[@]} package$plural (${wanted[*]})"
        apt_get "installing ${wanted[*]}" install -y -q --no-install-recommends "${wanted[@]}"
    done
    # Said only once dpkg agrees.
    installing=$missing_count
    count_missing
    if ((missing_count)); then
        read -r -a wanted <<< "${missing[*]}"
        fail "apt-get finished, yet $missing_count of the $total packages are still not installed: ${wanted[*]}" \
             "full output: $log"
    fi
    plural="s"; [ "$installing" -eq 1 ] && plural=""
    say "installed the $installing missing package$plural: all $total are in place"
fi

"$here/fetch-fonts.sh" || exit $?
