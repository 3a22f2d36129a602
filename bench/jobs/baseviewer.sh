# The base viewer's text search and one screen of painting, over lines held in memory, beside
# grep on the same bytes and beside the C library's search over the same lines. Sourced by
# bench/run. Our side times itself around the search or the painting alone: starting Qt, reading
# the file into lines and creating the window are the harness, which grep does not need, so
# grep's whole run is an upper bound for the work and memmem over the same lines the fair peer.

bv=$BENCH_BIN/baseviewer_bench
bv_text=$BENCH_DATA/baseviewer_64m.txt
bv_screen=$BENCH_DATA/baseviewer_screen.txt

# Lines of words of varied length, LF ends, no line longer than the viewer shows.
bv_make() {
    local path=$1 bytes=$2
    [ -f "$path" ] && return 0
    python3 - "$bytes" > "$path.tmp" <<'PY'
import random, sys
random.seed(3)
words = ["alpha", "beta", "gamma", "delta", "viewer", "line", "text", "Orbelane", "\tindent", "0123456789"]
left = int(sys.argv[1])
out = sys.stdout
while left > 0:
    line = " ".join(random.choice(words) for _ in range(random.randint(0, 14))) + "\n"
    out.write(line)
    left -= len(line)
PY
    mv "$path.tmp" "$path"
}
bv_make "$bv_text" $((64 * 1024 * 1024))
cat "$bv_text" > /dev/null

pattern=needle-not-here
# bv_search LABEL GREPFLAGS LIBCNAME [i]: the search alone beside grep's whole run, then beside
# the C library's search (LIBCNAME) of the same lines in the same process.
bv_search() {
    local label=$1 flags=$2 libc=$3 pairs ours peer
    shift 3
    bench_same "$label" "$("$bv" search "$bv_text" "$pattern" "$@" | head -n 1)" "$(grep "$flags" "$pattern" "$bv_text")" ||
        return 0
    bench_pair "$label" "grep $flags" \
        bench_self "$bv" search "$bv_text" "$pattern" "$@" -- bench_wall grep "$flags" "$pattern" "$bv_text"
    pairs=$("$bv" pairs "$bv_text" "$pattern" "$BENCH_RUNS" "$@")
    read -r _ ours peer <<<"$pairs"
    bench_same "$label in-process" "$ours" "$peer" || return 0
    tail -n +2 <<<"$pairs" | bench_report_pairs "$label in-process" "$libc"
}
bv_search "text search no match 64MiB" -Fc memmem
bv_search "text search no match -i 64MiB" -Fci strcasestr i

# One screen of 50 rows and 160 columns: the bytes it shows, counted as lines by grep.
head -n 50 "$bv_text" | cut -c1-160 > "$bv_screen"
if bench_same "baseviewer paint" "$("$bv" paint "$bv_screen" 50 160 | head -n 1)" "$(grep -F -c '' "$bv_screen")"; then
    bench_pair "paint one screen 50x160" "grep -F -c" \
        bench_self "$bv" paint "$bv_screen" 50 160 -- bench_wall grep -F -c '' "$bv_screen"
fi

# The same work in-process.
"$bv" bench "$bv_text" --benchmark_min_time=0.2 2>/dev/null | grep -E '^BM_'
