# Helpers for bench/jobs/*.sh.

# bench_median CMD...: runs CMD once to warm up, then BENCH_RUNS times; prints the median
# wall time in seconds. The command's output goes to /dev/null.
bench_median() {
    "$@" >/dev/null 2>&1
    local times=() i start end
    for ((i = 0; i < BENCH_RUNS; i++)); do
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s.%N)
        times+=("$(echo "$end - $start" | bc -l)")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.4f\n", a[int((NR+1)/2)]}'
}

# bench_report NAME OURS PEERNAME PEER: one line with the ratio ours/peer (below 1: we are faster).
bench_report() {
    printf '%-32s ours %8.4fs  %-10s %8.4fs  ratio %.2f\n' "$1" "$2" "$3" "$4" "$(echo "$2 / $4" | bc -l)"
}

# bench_same NAME A B: stops the job when the two answers differ, so no time is printed for
# work that was not the same.
bench_same() {
    if [ "$2" != "$3" ]; then
        echo "$1: answers differ (ours '$2', peer '$3'); no time reported" >&2
        return 1
    fi
}

# bench_make_file PATH SIZE_MB GENERATOR...: makes a generated input once.
bench_make_file() {
    local path=$1 size=$2
    shift 2
    [ -f "$path" ] && return 0
    "$@" | head -c $((size * 1024 * 1024)) > "$path.tmp"
    mv "$path.tmp" "$path"
}
