#!/usr/bin/env bash
# Counts the instructions the audio callback takes per stereo sample through the built VST3, as
# a host calls it (callgrind): bench/instructions.sh [--all] [ROW ...]
#   no rows  INIT, the benchmark table's heavy settings and the costliest factory programs
#   --all    every factory program, costliest first
#   ROW      a setting's name or program:N (build/bench/zelk_instruction_host --list)
# Each row: a fresh instance with the row's state, then two seconds of a drum loop at 48 kHz in
# stereo blocks of 512 with a playing host at 120 BPM; only the host's process calls count.
# Counts do not move with the machine's load, so two builds compare on a busy machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

# The factory programs that cost the most (from --all runs): the dearest before the engine's
# rework (110, 67, 105) and after it (110, 170, 70), vowel and FINE STONE rows.
costliest=(program:110 program:170 program:70 program:67 program:105)

all=0
rows=()
for arg in "$@"; do
    case "$arg" in
        --all) all=1 ;;
        -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
        *) rows+=("$arg") ;;
    esac
done

if ! command -v valgrind >/dev/null; then
    echo "instructions: callgrind counts the instructions; install valgrind (apt-get install valgrind)" >&2
    exit 1
fi

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target zelk_instruction_host >/dev/null
host="$build/bench/zelk_instruction_host"

if ((all)); then
    mapfile -t rows < <("$host" --list | grep '^program:')
elif ((${#rows[@]} == 0)); then
    rows=("INIT" "KNIFE heavy" "GLASS SCREAM heavy" "VAIVEN + 3 LFOs" "${costliest[@]}")
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The rows in up to four groups, one callgrind process each; every row dumps a profile part.
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
((jobs > ${#rows[@]})) && jobs=${#rows[@]}
pids=()
for ((g = 0; g < jobs; ++g)); do
    group=()
    for ((i = g; i < ${#rows[@]}; i += jobs)); do group+=("${rows[i]}"); done
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect=hostProcessBlock --dump-after=endOfRow \
        --callgrind-out-file="$work/group$g.out" "$host" "${group[@]}" >"$work/group$g.log" 2>"$work/group$g.err" &
    pids+=($!)
done
for ((g = 0; g < jobs; ++g)); do
    if ! wait "${pids[g]}"; then
        echo "instructions: the host failed:" >&2
        cat "$work/group$g.log" "$work/group$g.err" >&2
        exit 1
    fi
done

# Part n of a group's profile holds its n-th row (row g + n x jobs); its "totals:" line is the count.
samples=96000 # two seconds of stereo frames at 48 kHz
results="$work/results"
: >"$results"
for ((g = 0; g < jobs; ++g)); do
    mapfile -t labels < <(sed -n 's/^counted: //p' "$work/group$g.log")
    for ((n = 0; n < ${#labels[@]}; ++n)); do
        total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$work/group$g.out.$((n + 1))")
        printf '%d\t%s\t%s\n' "$((g + n * jobs))" "$total" "${labels[n]}" >>"$results"
    done
done

# In the order asked for; with --all, costliest first.
order=(-k1,1n)
((all)) && order=(-k2,2nr)
echo "| row | instructions per stereo sample | per second of stereo audio at 48 kHz |"
echo "|---|---:|---:|"
sort -t$'\t' "${order[@]}" "$results" \
    | awk -F'\t' -v s="$samples" '{ printf "| %s | %.0f | %.1f M |\n", $3, $2 / s, $2 / 2 / 1e6 }'
