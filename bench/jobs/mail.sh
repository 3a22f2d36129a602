# Mail encoders: 100 MiB through base64, uuencode and quoted-printable as the mail client runs
# them (message pump included), beside coreutils "base64 -w 76" and sharutils "uuencode" on the
# same file. The answers are checked first: base64 byte for byte, uuencode through uudecode
# (ours and uuencode's alike), quoted-printable through Python's decoder. Then the peak memory
# of encoding the 100 MiB attachment, and of sending it in a whole message over loopback, beside
# the size of its encoded lines. Sourced by bench/run.
mail_bench=$BENCH_BIN/mail_encode_bench

mail_make_text() {
    # Text lines of words, some with Latin-1 letters and "=" signs, no blank before a line end
    # (quoted-printable decoders drop those).
    /usr/bin/python3 - "$1" <<'PY'
import random, sys
rng = random.Random(7)
words = [w.encode("latin-1") for w in "the mail goes out as lines of text a=b caf\xe9 na\xefve r\xe9sum\xe9 SMTP encoder paragraph".split()]
with open(sys.argv[1] + ".tmp", "wb") as f:
    size = 0
    while size < 100 * 1024 * 1024:
        line = b" ".join(rng.choices(words, k=rng.randint(1, 30))) + b"\n"
        f.write(line)
        size += len(line)
PY
    head -c $((100 * 1024 * 1024)) "$1.tmp" >"$1"
    rm -f "$1.tmp"
}

mail_random=$BENCH_DATA/random100M.bin
mail_text=$BENCH_DATA/text100M.txt
bench_make_file "$mail_random" 100 head -c $((100 * 1024 * 1024)) /dev/urandom
[ -f "$mail_text" ] || mail_make_text "$mail_text"
cat "$mail_random" "$mail_text" >/dev/null  # into the page cache, for every run alike

bench_same "mail base64 100MiB" "$("$mail_bench" --base64 "$mail_random" | md5sum)" \
    "$(base64 -w 76 "$mail_random" | md5sum)" &&
    bench_pair "mail base64 100MiB" "base64 -w 76" bench_wall "$mail_bench" --base64 "$mail_random" -- \
        bench_wall base64 -w 76 "$mail_random"

bench_same "mail uuencode 100MiB" \
    "$({ echo "begin 600 x"; "$mail_bench" --uu "$mail_random"; echo '`'; echo end; } |
        uudecode -o /dev/stdout 2>/dev/null | md5sum)" \
    "$(uuencode "$mail_random" x | uudecode -o /dev/stdout 2>/dev/null | md5sum)" &&
    bench_pair "mail uuencode 100MiB" "uuencode" bench_wall "$mail_bench" --uu "$mail_random" -- \
        bench_wall uuencode "$mail_random" x

mail_qp_check() {
    # "same" when the decoded lines give the text back (line ends as LF, the end trimmed).
    "$mail_bench" --qp "$1" | /usr/bin/python3 -c '
import binascii, sys
decoded = binascii.a2b_qp(sys.stdin.buffer.read())
text = open(sys.argv[1], "rb").read()
print("same" if decoded.rstrip(b"\n") == text.rstrip(b"\n") else "differ")' "$1"
}
bench_same "mail quoted-printable 100MiB" "$(mail_qp_check "$mail_text")" same &&
    bench_pair "mail quoted-printable 100MiB" "base64 -w 76" bench_wall "$mail_bench" --qp "$mail_text" -- \
        bench_wall base64 -w 76 "$mail_text"

# mail_peak_kib CMD...: the peak resident memory of CMD in KiB (its output dropped).
mail_peak_kib() {
    /usr/bin/python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}
# The peak of one encode of the 100 MiB attachment and of a whole send of it, beside the bytes
# of its base64 lines (with their line ends): the lines are held once, and little else. Each
# also less the peak of the same run on an empty file (Qt, and for the send the network and
# the server in the same process), which leaves what the attachment costs. The same for the
# quoted-printable lines of the 100 MiB text.
mail_empty=$BENCH_DATA/empty.bin
: >"$mail_empty"
mail_memory() {
    local name=$1 mode=$2 file=$3 encoded=$4 peak empty
    peak=$(mail_peak_kib "$mail_bench" "$mode" "$file")
    empty=$(mail_peak_kib "$mail_bench" "$mode" "$mail_empty")
    bench_memory "$name" "encoded lines" "$peak" $((encoded / 1024))
    bench_memory "$name above empty" "encoded lines" $((peak - empty)) $((encoded / 1024))
}
mail_encoded=$("$mail_bench" --base64 "$mail_random" | wc -c)
bench_same "mail encoded size" "$mail_encoded" "$(base64 -w 76 "$mail_random" | wc -c)" && {
    mail_memory "mail RSS base64 100MiB" --base64 "$mail_random" "$mail_encoded"
    mail_memory "mail RSS send 100MiB attachment" --send "$mail_random" "$mail_encoded"
    mail_memory "mail RSS quoted-printable 100MiB" --qp "$mail_text" "$("$mail_bench" --qp "$mail_text" | wc -c)"
}
