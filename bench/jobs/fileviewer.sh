# The file viewer's reader against the standard tools, on generated files just under the
# viewer's 268,431,360-byte limit (so both sides see the whole file). Sourced by bench/run.

fv=$BENCH_BIN/fileviewer_job
fv_small=$BENCH_DATA/fileviewer_1k.txt
fv_big=$BENCH_DATA/fileviewer_250m.txt

# Lines of base64 text, 76 characters and LF each, cut at a whole line.
fv_make() {
    local path=$1 bytes=$2
    [ -f "$path" ] && return 0
    { base64 -w 76 < /dev/urandom || true; } | head -c $((bytes / 77 * 77)) > "$path.tmp"
    mv "$path.tmp" "$path"
}
fv_make "$fv_small" 1024
fv_make "$fv_big" $((250 * 1024 * 1024))
cat "$fv_big" > /dev/null  # into the page cache, as for every later run

# Jobs of a few milliseconds are mostly process start-up: more runs steady their median.
fv_quick_runs=$((BENCH_RUNS * 8))

# Open and the first screen of lines: a 250 MB file against a 1 KB one, and against head.
if bench_same "open" "$("$fv" open "$fv_big")" "$(head -n 40 "$fv_big" | awk '{n += length($0) + 1} END {print n}')"; then
    BENCH_RUNS=$fv_quick_runs bench_pair "open+screen 250MiB vs 1KiB" "ours-1KiB" \
        bench_wall "$fv" open "$fv_big" -- bench_wall "$fv" open "$fv_small"
    BENCH_RUNS=$fv_quick_runs bench_pair "open+screen 250MiB" "head -n 40" \
        bench_wall "$fv" open "$fv_big" -- bench_wall head -n 40 "$fv_big"
fi

# First Ctrl+End: the text line count with break byte 10. The viewer reads its pages 4096
# bytes at a time, so dd reading the file in 4096-byte blocks is the floor it cannot go under.
if bench_same "count" "$("$fv" count "$fv_big")" "$(wc -l < "$fv_big")"; then
    bench_pair "line count 250MiB" "wc -l" bench_wall "$fv" count "$fv_big" -- bench_wall wc -l "$fv_big"
    bench_pair "line count 250MiB vs 4K reads" "dd bs=4096" \
        bench_wall "$fv" count "$fv_big" -- bench_wall dd if="$fv_big" of=/dev/null bs=4096
fi

# Hex search without a match, case kept and ignored.
pattern=ZZZZqqqqZZZZ
if bench_same "search" "$("$fv" search "$fv_big" "$pattern")" "$(LC_ALL=C grep -c -F "$pattern" "$fv_big")"; then
    bench_pair "hex search no match 250MiB" "grep -c -F" \
        bench_wall "$fv" search "$fv_big" "$pattern" -- bench_wall grep -c -F "$pattern" "$fv_big"
    bench_pair "hex search no match -i 250MiB" "grep -ciF" \
        bench_wall "$fv" search "$fv_big" "$pattern" i -- bench_wall grep -c -i -F "$pattern" "$fv_big"
fi

# A jump to a random place and one screen (40 lines) of hex.
offset=$(( (RANDOM * 32768 + RANDOM) % ($(stat -c %s "$fv_big") - 4096) / 16 * 16 ))
ours_hex=$("$fv" jump "$fv_big" "$offset" | cut -c11-58 | md5sum)
peer_hex=$(xxd -u -g1 -c16 -s "$offset" -l 640 "$fv_big" | cut -c11-58 | md5sum)
if bench_same "jump" "$ours_hex" "$peer_hex"; then
    BENCH_RUNS=$fv_quick_runs bench_pair "jump + hex screen 250MiB" "xxd -s -l" \
        bench_wall "$fv" jump "$fv_big" "$offset" -- bench_wall xxd -u -g1 -c16 -s "$offset" -l 640 "$fv_big"
fi

# The same work in-process, without process start-up.
"$BENCH_BIN/fileviewer_bench" "$fv_big" --benchmark_min_time=0.2 2>/dev/null | grep -E '^BM_'
