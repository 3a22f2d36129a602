# Search engine: the name mask over two million file names beside "grep -ci" with the same
# pattern as a regular expression, and Word Find over 100 MiB of text, the text near its end,
# beside "grep -obaF -m1" (the same first hit; grep's offset counts from 0). Sourced by bench/run.
search_bench=$BENCH_BIN/search_bench

search_make_names() {
    /usr/bin/python3 - "$1" <<'PY'
import random, sys
rng = random.Random(11)
stems = ["report", "Report", "notes", "image", "data", "backup", "README", "main", "test", "x"]
exts = ["txt", "TXT", "tst", "c", "h", "jpg", "tar.gz", "", "text"]
with open(sys.argv[1], "w") as f:
    for i in range(2_000_000):
        ext = rng.choice(exts)
        name = rng.choice(stems) + str(rng.randint(0, 99999)) + rng.choice(["", "_final", "-old"])
        f.write(name + ("." + ext if ext else "") + "\n")
PY
}

search_make_text() {
    /usr/bin/python3 - "$1" <<'PY'
import random, sys
rng = random.Random(5)
words = "the walk reads every file block by block and looks for the words it was given".split()
size = 100 * 1024 * 1024
with open(sys.argv[1], "wb") as f:
    written = 0
    while written < size:
        line = (" ".join(rng.choices(words, k=rng.randint(3, 20))) + "\n").encode()
        if written < size - 1024 * 1024 <= written + len(line):
            line = b"here is the NeedleWord " + line
        f.write(line)
        written += len(line)
PY
}

search_names=$BENCH_DATA/search_names.txt
search_text=$BENCH_DATA/search_text100M.txt
[ -f "$search_names" ] || search_make_names "$search_names"
[ -f "$search_text" ] || search_make_text "$search_text"
cat "$search_names" "$search_text" >/dev/null

# grep's answer goes to a file: sent to /dev/null, grep stops at its first match.
search_grep_count() {
    grep -ci "$1" "$2" >"$BENCH_DATA/search_grep.out" || true
}
bench_same "search mask *report*.t?t 2M names" "$("$search_bench" --mask '*report*.t?t' "$search_names")" \
    "$(grep -ci '^.*report.*\.t.t$' "$search_names")" &&
    bench_pair "search mask *report*.t?t 2M names" "grep -ci" bench_wall "$search_bench" --mask '*report*.t?t' \
        "$search_names" -- bench_wall search_grep_count '^.*report.*\.t.t$' "$search_names"

search_grep_offset() {
    local offset
    offset=$(grep -obaF -m1 "$@" | cut -d: -f1)
    echo $((offset + 1))
}
bench_same "search word 100MiB" "$("$search_bench" --word NeedleWord "$search_text")" \
    "$(search_grep_offset NeedleWord "$search_text")" &&
    bench_pair "search word 100MiB" "grep -obaF -m1" bench_wall "$search_bench" --word NeedleWord "$search_text" -- \
        bench_wall grep -obaF -m1 NeedleWord "$search_text"
bench_same "search word no case 100MiB" "$("$search_bench" --iword needleword "$search_text")" \
    "$(search_grep_offset -i needleword "$search_text")" &&
    bench_pair "search word no case 100MiB" "grep -obaiF -m1" bench_wall "$search_bench" --iword needleword \
        "$search_text" -- bench_wall grep -obaiF -m1 needleword "$search_text"

# File Find and Word Find over a generated tree of 100,000 files in 1,000 folders, headless (the
# walk, the tests, the pump and the row store), beside find and grep -rlF on the same tree.
search_make_tree() {
    /usr/bin/python3 - "$1" <<'PY'
import os, random, sys
rng = random.Random(3)
root = sys.argv[1]
words = "the walk reads every file block by block and looks for the words".split()
for d in range(1000):
    folder = os.path.join(root, "d%03d" % (d // 100), "s%03d" % d)
    os.makedirs(folder, exist_ok=True)
    for f in range(100):
        name = "f%05d.%s" % (d * 100 + f, rng.choice(["txt", "c", "log", "dat"]))
        text = " ".join(rng.choices(words, k=rng.randint(20, 400)))
        if rng.random() < 0.05:
            text += " NeedleWord"
        with open(os.path.join(folder, name), "w") as out:
            out.write(text + "\n")
PY
}
search_tree=$BENCH_DATA/search_tree100k
[ -d "$search_tree" ] || search_make_tree "$search_tree"
find "$search_tree" -type f -exec cat {} + >/dev/null

search_find_count() { find "$search_tree" -xdev -type f -iname "$1" | wc -l; }
search_grep_files() { LC_ALL=C grep -rlF "$1" "$search_tree" | wc -l; }
bench_same "search walk *.txt 100k files" "$("$search_bench" --find "$search_tree" '*.txt')" \
    "$(search_find_count '*.txt')" &&
    bench_pair "search walk *.txt 100k files" "find -iname" bench_wall "$search_bench" --find "$search_tree" '*.txt' -- \
        bench_wall find "$search_tree" -xdev -type f -iname '*.txt'
# The rows need each hit's size and date, which find -iname never asks the system for; the same
# work on find's side prints them.
bench_same "search walk *.txt 100k files, size and date" "$("$search_bench" --find "$search_tree" '*.txt')" \
    "$(search_find_count '*.txt')" &&
    bench_pair "search walk *.txt 100k files, size and date" "find -printf" bench_wall "$search_bench" --find \
        "$search_tree" '*.txt' -- bench_wall find "$search_tree" -xdev -type f -iname '*.txt' -printf '%s %TY-%Tm-%Td\n'
bench_same "search words 100k files" "$("$search_bench" --grep "$search_tree" NeedleWord)" \
    "$(search_grep_files NeedleWord)" &&
    bench_pair "search words 100k files" "grep -rlF" bench_wall "$search_bench" --grep "$search_tree" NeedleWord -- \
        bench_wall env LC_ALL=C grep -rlF NeedleWord "$search_tree"
search_igrep_files() { LC_ALL=C grep -rliF "$1" "$search_tree" | wc -l; }
bench_same "search words no case 100k files" "$("$search_bench" --igrep "$search_tree" needleword)" \
    "$(search_igrep_files needleword)" &&
    bench_pair "search words no case 100k files" "grep -rliF" bench_wall "$search_bench" --igrep "$search_tree" \
        needleword -- bench_wall env LC_ALL=C grep -rliF needleword "$search_tree"
