# Opening a text file in the default text view (an off-screen rich edit, from the start of the
# load until the last line is laid out) beside iconv decoding the same bytes to UTF-16, the
# nearest work a standard tool does: the view decodes the file to UTF-16 too, then builds and
# lays out its document. Also the peak memory the load added, beside the file's size and beside
# iconv's whole peak, and the longest the event loop went unpumped. Sourced by bench/run.

tv=$BENCH_BIN/text_view_job

# Lines of words of varied length, some of them not ASCII, CR LF ends.
tv_make() {
    local path=$1 bytes=$2
    [ -f "$path" ] && return 0
    python3 - "$bytes" > "$path.tmp" <<'PY'
import random, sys
random.seed(5)
words = ["alpha", "beta", "gamma", "delta", "viewer", "line", "text", "Orbelane", "caf\u00e9", "\u20ac10", "0123456789"]
left = int(sys.argv[1])
chunks = []
while left > 0:
    line = (" ".join(random.choice(words) for _ in range(random.randint(0, 16))) + "\r\n").encode()
    chunks.append(line[:left])
    left -= len(chunks[-1])
sys.stdout.buffer.write(b"".join(chunks))
PY
    mv "$path.tmp" "$path"
}

for tv_mb in 1 10 50; do
    tv_file=$BENCH_DATA/text_${tv_mb}m.txt
    tv_make "$tv_file" $((tv_mb * 1024 * 1024))
    cat "$tv_file" > /dev/null
    # The file ends inside a line, which wc -l does not count.
    bench_same "text view ${tv_mb}MiB" "$("$tv" "$tv_file" | head -n 1)" "$(awk 'END {print NR}' "$tv_file")" ||
        continue
    tv_runs=$BENCH_RUNS
    [ "$tv_mb" -ge 50 ] && tv_runs=$(((BENCH_RUNS + 1) / 2))  # a run takes seconds
    BENCH_RUNS=$tv_runs bench_pair "text view open ${tv_mb}MiB" "iconv->UTF-16" \
        bench_self "$tv" "$tv_file" -- bench_wall iconv -f UTF-8 -t UTF-16LE "$tv_file"
    # One more run for the memory and the longest unpumped stretch.
    read -r tv_peak tv_gap < <("$tv" "$tv_file" 2>/dev/null | awk '$1 == "peak" {p = $2} $1 == "gap" {g = $2} END {print p, g}')
    tv_peer_kb=$( { /usr/bin/time -f '%M' iconv -f UTF-8 -t UTF-16LE "$tv_file" > /dev/null; } 2>&1 | tail -n 1)
    awk -v name="text view memory ${tv_mb}MiB" -v peak="$tv_peak" -v size="$(stat -c %s "$tv_file")" \
        -v peer="$tv_peer_kb" -v gap="$tv_gap" 'BEGIN {
            printf "%-42s ours %7.1fMB  file %7.1fMB  ratio %.2f  iconv peak %7.1fMB  ratio %.2f  longest unpumped %.0fms\n",
                name, peak / 1e6, size / 1e6, peak / size, peer * 1024 / 1e6, peak / (peer * 1024), gap * 1000 }'
done
