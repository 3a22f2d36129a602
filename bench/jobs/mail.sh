# Mail encoders: 100 MiB through base64, uuencode and quoted-printable as the mail client runs
# them (message pump included), each beside coreutils "base64 -w 76" on the same file. The
# answers are checked first: base64 byte for byte, uuencode through uudecode, quoted-printable
# through Python's decoder. Sourced by bench/run.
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
        uudecode -o /dev/stdout 2>/dev/null | md5sum)" "$(md5sum <"$mail_random")" &&
    bench_pair "mail uuencode 100MiB" "base64 -w 76" bench_wall "$mail_bench" --uu "$mail_random" -- \
        bench_wall base64 -w 76 "$mail_random"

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
