# Opening a large RTF file in the default text view (an off-screen rich edit): the time to the
# first screen of its text, the time until all of it is laid out, and the longest the event loop
# went unpumped meanwhile (how long the window could not answer the user). The file is what
# pandoc makes of a long Markdown text of formatted paragraphs (7 MB), and its body repeated to near
# the view's 64 MiB limit. No standard tool shows RTF, so there is no peer. Sourced by bench/run.

rv=$BENCH_BIN/rtf_view_job

# rv_field FIELD CMD...: the value of one "FIELD value" line of the job's output.
rv_field() {
    local field=$1
    shift
    "$@" 2>/dev/null | awk -v f="$field" '$1 == f {print $2}'
}

# Paragraphs of words, every ninth one bold, italic or code; the paragraph count on stdout.
rv_make_markdown() {
    /usr/bin/python3 - "$1" <<'PY'
import random, sys
random.seed(7)
words = "alpha beta gamma delta viewer line text Orbelane caf\u00e9 na\u00efve \u20ac10 0123456789 lorem ipsum dolor sit amet".split()
out, size = [], 0
while size < 5_600_000:
    ws = [random.choice(words) for _ in range(random.randint(20, 120))]
    for k in range(0, len(ws), 9):
        ws[k] = random.choice(["**%s**", "*%s*", "`%s`", "%s"]) % ws[k]
    out.append(" ".join(ws))
    size += len(out[-1]) + 2
open(sys.argv[1], "w").write("\n\n".join(out) + "\n")
print(len(out))
PY
}

if ! command -v pandoc > /dev/null; then
    echo "rtf: pandoc is not installed; no RTF to open" >&2
else
    rv_small=$BENCH_DATA/pandoc_7m.rtf
    rv_large=$BENCH_DATA/pandoc_large.rtf
    if [ ! -f "$rv_small" ] || [ ! -f "$BENCH_DATA/pandoc_7m.count" ]; then
        rv_make_markdown "$BENCH_DATA/pandoc_7m.md" > "$BENCH_DATA/pandoc_7m.count"
        pandoc -s -f markdown -t rtf "$BENCH_DATA/pandoc_7m.md" -o "$rv_small.tmp"
        mv "$rv_small.tmp" "$rv_small"
    fi
    if [ ! -f "$rv_large" ]; then
        # The header once, then the body again and again, then the closing brace.
        /usr/bin/python3 - "$rv_small" "$rv_large.tmp" <<'PY'
import sys
data = open(sys.argv[1], "rb").read().rstrip()
head_end = data.index(b"{\\pard")
head, body = data[:head_end], data[head_end:-1]
with open(sys.argv[2], "wb") as out:
    out.write(head)
    written = len(head)
    while written + len(body) < 60 * 1024 * 1024:
        out.write(body)
        written += len(body)
    out.write(b"}\n")
PY
        mv "$rv_large.tmp" "$rv_large"
    fi
    rv_count=$(cat "$BENCH_DATA/pandoc_7m.count")
    for rv_file in "$rv_small" "$rv_large"; do
        rv_mb=$(( $(stat -c %s "$rv_file") / 1000000 ))
        cat "$rv_file" > /dev/null
        rv_shown=$("$rv" "$rv_file" 2>/dev/null | head -n 1)
        [ -n "$rv_shown" ] || { echo "rtf view ${rv_mb}MB: the view did not open the file" >&2; continue; }
        rv_runs=$BENCH_RUNS
        bench_single "rtf view first screen ${rv_mb}MB" rv_field first "$rv" "$rv_file"
        bench_single "rtf view whole load ${rv_mb}MB" bench_self "$rv" "$rv_file"
        rv_gaps=$(for ((i = 0; i < rv_runs; i++)); do rv_field gap "$rv" "$rv_file"; done)
        awk -v name="rtf view longest stall ${rv_mb}MB" -v shown="$rv_shown" -v count="$rv_count" \
            -v file="$(basename "$rv_file")" 'NF == 1 { if ($1 > max) max = $1; n++ }
            END { printf "%-42s longest unpumped %.0fms over %d runs; %d paragraphs shown (%s; %d paragraphs a copy of the body)\n",
                  name, max * 1000, n, shown, file, count }' <<<"$rv_gaps"
    done
fi
