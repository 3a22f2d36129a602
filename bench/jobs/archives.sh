# Archive listing: a ZIP of 100,000 entries and a 200 MB file that is no ZIP but is named
# like one, listed by our reader and by "unzip -l", and in-process beside a plain read of the
# whole file; then the whole archive page in the main window and a header click on its list.
# Sourced by bench/run.
# archives_make_zip PATH [COUNT [distinct]]: members in 1,000 folders, all of one stamp, or
# with "distinct" each of its own (a new time every member, a new day every nine).
archives_make_zip() {
    python3 - "$1" "${2:-100000}" "${3:-}" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1] + ".tmp", "w", zipfile.ZIP_STORED) as zf:
    for i in range(int(sys.argv[2])):
        stamp = (2024, 5, 6, 7, 8, 10)
        if sys.argv[3] == "distinct":
            s = i * 2
            stamp = (2000 + (i // 3000) % 40, 1 + (i // 250) % 12, 1 + (i // 9) % 28, (s // 3600) % 24, (s // 60) % 60, s % 60)
        zi = zipfile.ZipInfo("dir%03d/member_%06d.txt" % (i % 1000, i), stamp)
        zf.writestr(zi, b"%d\n" % i)
PY
    mv "$1.tmp" "$1"
}

archives_bench=$BENCH_BIN/archive_listing_bench

archives_count_unzip() {
    # The entry count of "unzip -l" (its last line), 0 when it finds no archive (and fails).
    { unzip -l "$1" 2>/dev/null || true; } | tail -n 1 | awk '/files?$/ {print $(NF-1); found=1} END {if (!found) print 0}'
}

archives_count_ours() {
    "$archives_bench" --list "$1" | tail -n 1 | awk '{print $(NF-1)}'
}

archives_job() {
    local name=$1 file=$2 unzip_count pairs
    unzip_count=$(archives_count_unzip "$file")
    bench_same "$name" "$(archives_count_ours "$file")" "$unzip_count" || return 0
    bench_pair "$name" "unzip -l" bench_wall "$archives_bench" --list "$file" -- bench_wall unzip -l "$file"
    # Without process start-up on either side: the listing against reading every byte once,
    # what any tool that looked at the whole file would pay at least.
    pairs=$("$archives_bench" --pairs "$file" "$BENCH_RUNS")
    bench_same "$name (in-process)" "$(head -n 1 <<<"$pairs")" "answers $unzip_count $(stat -c %s "$file")" || return 0
    tail -n +2 <<<"$pairs" | bench_report_pairs "$name in-process" "whole read"
}

zip100k=$BENCH_DATA/entries100k.zip
[ -f "$zip100k" ] || archives_make_zip "$zip100k"
# A finite generator: bench_make_file cuts its output, and a cut pipe must not fail the job.
bench_make_file "$BENCH_DATA/noise200M.zip" 200 head -c $((200 * 1024 * 1024)) /dev/urandom
cat "$zip100k" "$BENCH_DATA/noise200M.zip" >/dev/null  # into the page cache, for every run alike

archives_job "zip listing 100k entries" "$zip100k"
archives_job "zip listing 200MiB non-zip" "$BENCH_DATA/noise200M.zip"
# The whole archive page: rows in the list view as well (no peer does this part), timed inside
# the program so that starting Qt is left out.
bench_single "zip rows 100k entries (list view)" bench_self "$archives_bench" --rows "$zip100k"

# The archive page as the user gets it: from the open until the list is shown, the reader's
# pumping included, beside "unzip -l" of the same archive; its memory above the page of a tiny
# archive opened and closed before (fonts and caches loaded); then header clicks on its list.
zip3=$BENCH_DATA/entries3.zip
[ -f "$zip3" ] || archives_make_zip "$zip3" 3
zip100k_stamps=$BENCH_DATA/entries100k_stamps.zip
[ -f "$zip100k_stamps" ] || archives_make_zip "$zip100k_stamps" 100000 distinct

archives_page_rows() {
    "$archives_bench" --page "$1" "$zip3" 2>/dev/null | awk '$2 == "rows" {print $1}'
}

archives_page_memory() {
    # Median of three runs, in MiB: retained (resident after the page is shown) and peak.
    local i runs=""
    for i in 1 2 3; do
        runs+=$("$archives_bench" --page "$1" "$zip3" 2>/dev/null | awk '$1 == "memory" {print $2, $3}')$'\n'
    done
    awk -v name="$2" 'NF == 2 { n++; r[n] = $1; p[n] = $2 }
        END {
            for (i = 2; i <= n; i++) for (j = i; j > 1 && r[j - 1] > r[j]; j--) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
            for (i = 2; i <= n; i++) for (j = i; j > 1 && p[j - 1] > p[j]; j--) { t = p[j]; p[j] = p[j - 1]; p[j - 1] = t }
            m = int((n + 1) / 2)
            printf "%-42s retained %.1f MiB  peak %.1f MiB above the empty page (%d runs)\n", name, r[m] / 1048576, p[m] / 1048576, n
        }' <<<"$runs"
}

if bench_same "zip page 100k entries" "$(archives_page_rows "$zip100k")" "$(archives_count_unzip "$zip100k")"; then
    bench_pair "zip page 100k entries (open to shown)" "unzip -l" \
        bench_self "$archives_bench" --page "$zip100k" "$zip3" -- bench_wall unzip -l "$zip100k"
    archives_page_memory "$zip100k" "zip page 100k entries memory"
    bench_pair "zip page 100k, distinct stamps" "unzip -l" \
        bench_self "$archives_bench" --page "$zip100k_stamps" "$zip3" -- bench_wall unzip -l "$zip100k_stamps"
    for column in 0 2 4; do
        bench_pair "zip page 100k header click, column $column" "unzip -l" \
            bench_self "$archives_bench" --sort "$zip100k" "$column" -- bench_wall unzip -l "$zip100k"
    done
    # Texts by a real collation (Qt reads the locale from the environment, with ICU's data),
    # where C compares code units.
    for column in 0 4; do
        bench_pair "zip page 100k header click, column $column en_US" "unzip -l" \
            bench_self env LC_ALL=en_US.UTF-8 "$archives_bench" --sort "$zip100k" "$column" \
            -- bench_wall unzip -l "$zip100k"
    done
fi
