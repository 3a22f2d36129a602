# Opening a text file in the default text view (an off-screen rich edit, from the start of the
# load until the process is idle again) beside a minimal Qt program that shows the same file with
# QPlainTextEdit::setPlainText (text_peer, until idle too), and beside iconv decoding the same
# bytes to UTF-16, the nearest work a standard tool does. Also the peak memory the load added,
# beside the file's size and beside iconv's whole peak, and the longest the event loop went
# unpumped. For the largest file, the first screen and Ctrl+End in the real main window on an X
# server (Xvfb with openbox, through tests/with-xvfb): from the program's start to the window's
# first paint, from there to the first paint of text, and from Ctrl+End (pressed just after that first screen, while the file
# still comes in, and again once all is in) to the paint that shows the end of the text in so far
# and to the one that shows the file's last line. Sourced by bench/run.

tv=$BENCH_BIN/text_view_job
tv_peer=$BENCH_BIN/text_peer
tv_screen=$BENCH_BIN/text_screen_job

# tv_screen_rows FILE LABEL: BENCH_RUNS runs of the screen job (the answer checked in each), then
# one row a measure with its median.
tv_screen_rows() {
    local file=$1 label=$2 lines runs="" out i measure row
    lines=$(awk 'END {print NR}' "$file")
    mkdir -p "$BENCH_DATA/screen_config"
    for ((i = 0; i <= BENCH_RUNS; i++)); do
        out=$(XDG_CONFIG_HOME=$BENCH_DATA/screen_config QT_QPA_PLATFORM=xcb \
            "$here/../tests/with-xvfb" --wm "$tv_screen" "$file" 2>/dev/null) || { echo "$label: screen job failed" >&2; return 1; }
        bench_same "$label screens" "$(head -n 1 <<<"$out")" "$lines" || return 1
        [ "$i" -eq 0 ] || runs+="$(tail -n +2 <<<"$out" | tr '\n' ' ')"$'\n'  # the first run warms up
    done
    for measure in window first_screen end_loading end_of_file end_idle; do
        row=$(awk -v name="$label $measure" -v m="$measure" '
            { for (f = 1; f < NF; f++) if ($f == m) { n++; t[n] = $(f + 1) } }
            END {
                if (n == 0) exit 1
                for (i = 2; i <= n; i++) for (j = i; j > 1 && t[j - 1] > t[j]; j--) { x = t[j]; t[j] = t[j - 1]; t[j - 1] = x }
                printf "%s\t%.6f\t-\t-\t-\t-\t-\t%d runs\n", name, (t[int((n + 1) / 2)] + t[int(n / 2) + 1]) / 2, n
            }' <<<"$runs") || continue
        printf '%s\n' "$row" >>"$BENCH_SUMMARY_ROWS"
        bench_print_row <<<"$row"
    done
}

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
    tv_lines=$(awk 'END {print NR}' "$tv_file")
    bench_same "text view ${tv_mb}MiB" "$("$tv" "$tv_file" | head -n 1)" "$tv_lines" || continue
    bench_same "text peer ${tv_mb}MiB" "$("$tv_peer" "$tv_file" | head -n 1)" "$tv_lines" || continue
    tv_runs=$BENCH_RUNS
    [ "$tv_mb" -ge 50 ] && tv_runs=$(((BENCH_RUNS + 1) / 2))  # a run takes seconds
    BENCH_RUNS=$tv_runs bench_pair "text view open ${tv_mb}MiB" "QPlainTextEdit" \
        bench_self "$tv" "$tv_file" -- bench_self "$tv_peer" "$tv_file"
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
if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
    tv_screen_rows "$BENCH_DATA/text_50m.txt" "text view 50MiB main window"
else
    echo "text view screens: no Xvfb or openbox; not timed" >&2
fi
