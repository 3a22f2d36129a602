# The base viewer's text search and one screen of painting, over lines held in memory, beside
# grep on the same bytes. Sourced by bench/run. Our times include starting the program, reading
# the file into lines and creating the window; the in-process lines at the end leave that out.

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
if bench_same "baseviewer search" "$("$bv" search "$bv_text" "$pattern")" "$(LC_ALL=C grep -F -c "$pattern" "$bv_text")"; then
    bench_report "text search no match 64MiB" "$(bench_median "$bv" search "$bv_text" "$pattern")" \
        "grep -F -c" "$(bench_median env LC_ALL=C grep -F -c "$pattern" "$bv_text")"
    bench_report "text search no match -i 64MiB" "$(bench_median "$bv" search "$bv_text" "$pattern" i)" \
        "grep -Fci" "$(bench_median env LC_ALL=C grep -F -c -i "$pattern" "$bv_text")"
fi

# One screen of 50 rows and 160 columns: the bytes it shows, counted as lines by grep.
head -n 50 "$bv_text" | cut -c1-160 > "$bv_screen"
if bench_same "baseviewer paint" "$("$bv" paint "$bv_screen" 50 160)" "$(LC_ALL=C grep -F -c '' "$bv_screen")"; then
    bench_report "paint one screen 50x160" "$(bench_median "$bv" paint "$bv_screen" 50 160)" \
        "grep -F -c" "$(bench_median env LC_ALL=C grep -F -c '' "$bv_screen")"
fi

# The same work in-process.
"$bv" bench "$bv_text" --benchmark_min_time=0.2 2>/dev/null | grep -E '^BM_'
