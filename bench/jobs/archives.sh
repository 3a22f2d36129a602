# Archive listing: a ZIP of 100,000 entries and a 200 MB file that is no ZIP but is named
# like one, listed by our reader and by "unzip -l", and in-process beside a plain read of the
# whole file. Sourced by bench/run.
archives_make_zip() {
    python3 - "$1" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1] + ".tmp", "w", zipfile.ZIP_STORED) as zf:
    for i in range(100000):
        zi = zipfile.ZipInfo("dir%03d/member_%06d.txt" % (i % 1000, i), (2024, 5, 6, 7, 8, 10))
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
