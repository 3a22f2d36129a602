# Helpers for bench/jobs/*.sh. A job checks its answers with bench_same first, then times
# itself with bench_pair (two commands), bench_report_pairs (times a program measured itself)
# or bench_single (no peer). Each of those prints the job's line and keeps a row in
# $BENCH_SUMMARY_ROWS for the table bench_summary prints at the end.

# Timers. Each runs its command once and prints the seconds the job took.
# bench_wall CMD...: the whole run of CMD, output to /dev/null. The clock is bash's own
# EPOCHREALTIME, so no process of the harness (date, bc) starts inside the interval.
bench_wall() {
    local start end
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true  # grep -c exits 1 when it counts nothing; the answer was checked
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f\n", b - a}'
}

# bench_self CMD...: CMD times its own job, leaving out what it builds around it, and prints
# "time SECONDS" on a line of its own; its other output is the answer, already checked.
bench_self() {
    "$@" 2>/dev/null | awk -v cmd="$*" '$1 == "time" {t = $2}
        END {if (t == "") {print cmd ": printed no time" > "/dev/stderr"; exit 1}; print t}'
}

# bench_pair NAME PEERNAME TIMER CMD... -- TIMER CMD...: ours (before --) and the peer, one
# warm-up each, then BENCH_RUNS pairs, ours then peer, so that a drift of the machine (page
# cache, clock speed, a neighbour's load) falls on both sides of every ratio alike.
bench_pair() {
    local name=$1 peer=$2 ours=() pairs i a b
    shift 2
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        ours+=("$1")
        shift
    done
    shift
    "${ours[@]}" >/dev/null
    "$@" >/dev/null
    for ((i = 0; i < BENCH_RUNS; i++)); do
        a=$("${ours[@]}")
        b=$("$@")
        pairs+="$a $b"$'\n'
    done
    bench_report_pairs "$name" "$peer" <<<"$pairs"
}

# bench_report_pairs NAME PEERNAME: reads lines "OURS PEER" (seconds of one pair) and prints
# the medians of both and the median of the per-pair ratios ours/peer (below 1: we are faster),
# with its interquartile range as the spread; ratios to three significant digits.
bench_report_pairs() {
    local row
    row=$(awk -v name="$1" -v peer="$2" '
        function sorted(x, n,    i, j, t) {
            for (i = 2; i <= n; i++)
                for (j = i; j > 1 && x[j - 1] > x[j]; j--) { t = x[j]; x[j] = x[j - 1]; x[j - 1] = t }
        }
        function quantile(x, n, p,    h, lo) {
            h = (n - 1) * p + 1; lo = int(h)
            return lo >= n ? x[n] : x[lo] + (h - lo) * (x[lo + 1] - x[lo])
        }
        NF == 2 && $2 > 0 { n++; o[n] = $1; p[n] = $2; r[n] = $1 / $2 }
        END {
            if (n == 0) exit 1
            sorted(o, n); sorted(p, n); sorted(r, n)
            printf "%s\t%.6f\t%s\t%.6f\t%#.3g\t%#.3g\t%#.3g\t%d pairs\n", name, quantile(o, n, 0.5), peer,
                quantile(p, n, 0.5), quantile(r, n, 0.5), quantile(r, n, 0.25), quantile(r, n, 0.75), n
        }') || { echo "$1: no times to report" >&2; return 1; }
    printf '%s\n' "$row" >>"$BENCH_SUMMARY_ROWS"
    bench_print_row <<<"$row"
}

# bench_single NAME TIMER CMD...: a job no standard tool does; one warm-up, then the median.
bench_single() {
    local name=$1 times i row
    shift
    "$@" >/dev/null
    for ((i = 0; i < BENCH_RUNS; i++)); do
        times+="$("$@")"$'\n'
    done
    row=$(awk -v name="$name" 'NF == 1 { n++; t[n] = $1 }
        END {
            if (n == 0) exit 1
            for (i = 2; i <= n; i++) for (j = i; j > 1 && t[j - 1] > t[j]; j--) { x = t[j]; t[j] = t[j - 1]; t[j - 1] = x }
            printf "%s\t%.6f\t-\t-\t-\t-\t-\t%d runs\n", name, (t[int((n + 1) / 2)] + t[int(n / 2) + 1]) / 2, n
        }' <<<"$times") || { echo "$name: no times to report" >&2; return 1; }
    printf '%s\n' "$row" >>"$BENCH_SUMMARY_ROWS"
    bench_print_row <<<"$row"
}

# bench_memory NAME REFNAME KIB REF_KIB: a peak memory beside the size it is measured against,
# both in KiB; the row's ratio is KIB / REF_KIB.
bench_memory() {
    local row
    row=$(awk -v name="$1" -v ref="$2" -v ours="$3" -v peer="$4" \
        'BEGIN {printf "%s\t%.1f\t%s\t%.1f\t%#.3g\t-\t-\tMiB\n", name, ours / 1024, ref, peer / 1024, ours / peer}')
    printf '%s\n' "$row" >>"$BENCH_SUMMARY_ROWS"
    bench_print_row <<<"$row"
}

# Seconds as s, ms or us, so a screen painted in microseconds does not read as 0.0000s.
bench_awk_seconds='function secs(t) {
    if (t == "-") return "-"
    if (t >= 1) return sprintf("%.3fs", t)
    if (t >= 0.001) return sprintf("%.2fms", t * 1000)
    return sprintf("%.1fus", t * 1e6)
}'

# bench_print_row: one job line from one summary row on stdin.
bench_print_row() {
    awk -F'\t' "$bench_awk_seconds"'
        $8 == "MiB" { printf "%-42s ours %7.1fMiB  %-14s %7.1fMiB  ratio %s\n", $1, $2, $3, $4, $5; next }
        $3 == "-" { printf "%-42s ours %9s  (%s)\n", $1, secs($2), $8; next }
        { printf "%-42s ours %9s  %-14s %9s  ratio %s  IQR %s-%s  (%s)\n", $1, secs($2), $3, secs($4), $5, $6, $7, $8 }'
}

# bench_summary FILE: all rows kept so far as one table, on stdout and into FILE.
bench_summary() {
    {
        echo
        printf '%-42s %9s  %-14s %9s  %6s  %-13s  %s\n' job ours peer "peer time" ratio "IQR of ratio" timed
        awk -F'\t' "$bench_awk_seconds"'
            $8 == "MiB" { printf "%-42s %6.1fMiB  %-14s %6.1fMiB  %6s  %-13s  %s\n", $1, $2, $3, $4, $5, "-", "peak RSS"; next }
            { printf "%-42s %9s  %-14s %9s  %6s  %-13s  %s\n", $1, secs($2), $3, secs($4), $5, ($6 == "-" ? "-" : $6 "-" $7), $8 }' \
            "$BENCH_SUMMARY_ROWS"
    } | tee "$1"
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
    "$@" | head -c $((size * 1024 * 1024)) >"$path.tmp"
    mv "$path.tmp" "$path"
}
