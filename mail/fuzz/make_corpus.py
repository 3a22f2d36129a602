#!/usr/bin/python3
"""Writes the seed corpus of mail_lines_fuzz: server replies, text for quoted-printable with
every kind of line end, blanks at the width, and bytes for the group encoders. The first byte
of each seed picks the line width and the piece size."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus")
os.makedirs(out, exist_ok=True)
seeds = {
    "reply_greeting": b"\x40" + b"220 ready\r\n",
    "reply_multiline": b"\x07" + b"220-one\r\n220-two\r\n220 three\r\n",
    "reply_rejected": b"\x05" + b"550 no such user\r\n",
    "reply_short_lines": b"\x02" + b"25\n2\r\r\n354\n",
    "reply_long": b"\x10" + b"250 " + b"x" * 1100 + b"\r\n",
    "qp_line_ends": b"\x40" + b"one\r\n\r\ntwo\n\nthree\rfour\n\rfive\n",
    "qp_blank_at_width": b"\x40" + b"a" * 65 + b" b" + b"c" * 64 + b" " * 3 + b"d",
    "qp_escapes": b"\x40" + bytes(range(256)),
    "groups_45": b"\x00" + bytes(range(45)),
    "groups_57": b"\x01" + bytes(range(57)) * 2,
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
print(f"{len(seeds)} seeds in {out}", file=sys.stderr)
