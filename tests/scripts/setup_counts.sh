#!/usr/bin/env bash
# The set-up's account of what it installs (scripts/setup.sh), against stand-ins for apt-get,
# dpkg-query and sudo that keep the installed packages in a file of the test's own: no root,
# no network, nothing installed. Three of the packages are missing: it says it installs those
# three of all it checks, and ends with the same two numbers. dpkg's counting up with carriage
# returns reaches the log (of the last apt-get) as its last word alone. A package apt-get leaves out makes the set-up
# fail, naming it, instead of calling everything installed.
#   setup_counts.sh <scripts folder>
scripts="$1"
. "$scripts/common.sh"
trap - ERR
set +e

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
free="$(free_mb /var/cache/apt)"
if [ -n "$free" ] && [ "$free" -lt 2000 ]; then
    echo "only $free MB free for apt: the set-up would stop before installing"
    exit 77
fi
failures=0
check() { # check <what> <condition...>
    local what="$1"
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# The set-up's scripts, with no lock files of apt's to wait for and the fonts taken as fetched.
mkdir "$dir/scripts" "$dir/bin"
cp "$scripts"/*.sh "$scripts"/*.py "$dir/scripts/"
sed -i 's|^apt_lock_files=.*|apt_lock_files=()|' "$dir/scripts/apt-lock.sh"
printf '#!/bin/sh\necho "fetch-fonts: fonts ready"\n' > "$dir/scripts/fetch-fonts.sh"

# dpkg-query: every package it is asked about is installed unless listed in "absent"; it notes
# each name it is asked about in "asked".
cat > "$dir/bin/dpkg-query" <<'FAKE'
#!/bin/bash
p="${*: -1}"
echo "$p" >> "$FAKE_STATE/asked"
grep -qx "$p" "$FAKE_STATE/absent" && exit 1
printf 'install ok installed'
FAKE
# apt-get: "install" takes the packages off "absent", all but those in FAKE_APT_LEAVES_OUT, and
# talks as dpkg does through a pipe.
cat > "$dir/bin/apt-get" <<'FAKE'
#!/bin/bash
for arg; do [ "$arg" = update ] && { echo "Get:1 http://deb.debian.org/debian bookworm InRelease [151 kB]"; exit 0; }; done
echo "Reading package lists..."
for arg; do
    case "$arg" in -*|install|*=*) continue ;; esac
    printf 'Selecting previously unselected package %s.\r\n' "$arg"
    printf '(Reading database ... \r(Reading database ... 5%%\r(Reading database ... 50%%\r(Reading database ... 100%%\r(Reading database ... 136775 files and directories currently installed.)\n'
    printf 'Unpacking %s (1.0-1) ...\r\n' "$arg"
    [ "$arg" = "${FAKE_APT_LEAVES_OUT:-}" ] || sed -i "/^$arg\$/d" "$FAKE_STATE/absent"
done
FAKE
printf '#!/bin/sh\nexec "$@"\n' > "$dir/bin/sudo"
printf '#!/bin/sh\ncat > /dev/null\n' > "$dir/bin/debconf-set-selections"
chmod +x "$dir/bin/"*

# run_setup <packages absent>: the set-up's output, then its status as "status <n>".
run_setup() {
    printf '%s\n' "$@" > "$dir/absent"
    : > "$dir/asked"
    (PATH="$dir/bin:$PATH" FAKE_STATE="$dir" TMPDIR="$dir" bash "$dir/scripts/setup.sh" 2>&1; echo "status $?")
}

out="$(run_setup ccache xdotool jackd2)"
echo "$out"
total="$(sort -u "$dir/asked" | grep -vc '^$')"
check "it finishes" grep -qx "status 0" <<< "$out"
check "it says it installs the 3 missing of the $total packages it checks" \
    grep -q "^setup: installing 3 of $total Debian packages" <<< "$out"
check "and ends with the same numbers" grep -qx "setup: installed the 3 missing packages: all $total are in place" <<< "$out"
check "no line in apt's log holds a carriage return" test -z "$(grep $'\r' "$dir/zelk-setup-apt.log")"
check "dpkg's count reaches the log as its last word" \
    grep -qx "(Reading database ... 136775 files and directories currently installed.)" "$dir/zelk-setup-apt.log"
check "and none of its steps does" test -z "$(grep "5%" "$dir/zelk-setup-apt.log")"
check "apt's lines keep their words" grep -qx "Unpacking jackd2 (1.0-1) ..." "$dir/zelk-setup-apt.log"

out="$(FAKE_APT_LEAVES_OUT=xdotool run_setup ccache xdotool)"
echo "$out"
check "a package apt-get left out stops the set-up" grep -qx "status 1" <<< "$out"
check "naming it" grep -q "^setup: apt-get finished, yet 1 of the $total packages are still not installed: xdotool" <<< "$out"
check "without calling them all installed" test -z "$(grep "in place" <<< "$out")"

out="$(run_setup)"
check "with nothing missing it says nothing of packages" test "$out" = "$(printf 'fetch-fonts: fonts ready\nstatus 0')"

echo "$failures failures"
[ "$failures" -eq 0 ]
