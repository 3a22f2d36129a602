# Start-up to the first window with no files: the program beside a minimal Qt Widgets program
# (main window 597 x 477, menu bar, tab widget, status bar), both timed by one preloaded probe
# from the launch until the first window is painted and the event loop is idle, and their peak
# resident memory at that moment. Offscreen by default; with ORBELANE_BENCH_DISPLAY set (an X
# server with a window manager on it, e.g. Xvfb :87 with openbox) also on that display.
# Sourced by bench/run.

su_probe=$ORBELANE_BUILD/bench/liborbelane_startup_probe.so
su_peer=$BENCH_BIN/orbelane_startup_peer
su_ours=$ORBELANE_BUILD/application/orbelane
# A settings store as a finished first run leaves it (no wizard), in a folder of its own.
su_home=$BENCH_DATA/startup-home
mkdir -p "$su_home/.config/orbelane"
cat > "$su_home/.config/orbelane/registry.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Vesk Software\Orbelane\Config]
"InstalledVersion"="1.20"
"IconType"="0"
REG

# su_run PROGRAM: one start, printing "SECONDS RSS_KB".
su_run() {
    HOME=$su_home XDG_CONFIG_HOME=$su_home/.config LD_PRELOAD=$su_probe ORBELANE_BENCH_T0=$EPOCHREALTIME \
        timeout 60 "$1" 2>/dev/null | awk '$1 == "time" {t = $2} $1 == "rss" {r = $2} END {print t, r}'
}

# su_job LABEL: alternating pairs of starts, then the times and the peak memory side by side.
su_job() {
    local label=$1 pairs="" rss="" i ours peer
    su_run "$su_ours" > /dev/null
    su_run "$su_peer" > /dev/null
    for ((i = 0; i < BENCH_RUNS * 4; i++)); do
        ours=$(su_run "$su_ours")
        peer=$(su_run "$su_peer")
        pairs+="${ours% *} ${peer% *}"$'\n'
        rss+="${ours#* } ${peer#* }"$'\n'
    done
    bench_report_pairs "start-up to first window $label" "Qt Widgets" <<<"$pairs"
    awk -v name="start-up peak RSS $label" '
        NF == 2 && $2 > 0 { n++; o[n] = $1; p[n] = $2 }
        END {
            for (i = 2; i <= n; i++) for (j = i; j > 1 && o[j - 1] > o[j]; j--) { x = o[j]; o[j] = o[j - 1]; o[j - 1] = x }
            for (i = 2; i <= n; i++) for (j = i; j > 1 && p[j - 1] > p[j]; j--) { x = p[j]; p[j] = p[j - 1]; p[j - 1] = x }
            mo = o[int((n + 1) / 2)]; mp = p[int((n + 1) / 2)]
            printf "%-42s ours %7.1fMB  Qt Widgets %7.1fMB  ratio %.2f  (%d pairs)\n", name, mo / 1024, mp / 1024, mo / mp, n
        }' <<<"$rss"
}

# Both answer the same: each shows its window and reports.
if [ -z "$(su_run "$su_ours" | awk '$1 != ""')" ] || [ -z "$(su_run "$su_peer" | awk '$1 != ""')" ]; then
    echo "start-up: a program did not report its first window; no time reported" >&2
else
    su_job offscreen
    if [ -n "${ORBELANE_BENCH_DISPLAY:-}" ]; then
        QT_QPA_PLATFORM=xcb DISPLAY=$ORBELANE_BENCH_DISPLAY su_job "X $ORBELANE_BENCH_DISPLAY"
    fi
fi
