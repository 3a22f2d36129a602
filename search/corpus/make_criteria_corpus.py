#!/usr/bin/python3
"""Writes the seed corpus of search_criteria_fuzz. An input is 17 bytes of settings (a flags
byte, the at-least and at-most sizes as signed 32-bit, today's day number as 16-bit, a day and
month step as signed 32-bit, a year step and a month step as signed bytes, all little-endian),
then the After text, a line end and the Before text."""
import os
import struct
import sys

CRITERIA = {"none": 0, "all": 1, "today": 2, "yesterday": 3, "week": 4, "month": 5, "range": 6}
AFTER, BEFORE, ALL_SIZES, AT_LEAST, AT_MOST = 0x08, 0x10, 0x20, 0x40, 0x80


def flags(criterion, bits):
    """The flags byte: the bits given, and low bits that make the byte name the criterion
    modulo 7."""
    for low in range(8):
        if (bits | low) % 7 == CRITERIA[criterion]:
            return bits | low
    raise ValueError(criterion)


def seed(criterion, bits, after=b"", before=b"", least=0, most=0, today=35497, step=1, years=0, months=-1):
    head = struct.pack("<BiiHibb", flags(criterion, bits), least, most, today, step, years, months)
    return head + after + b"\n" + before


here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "criteria")
os.makedirs(out, exist_ok=True)
seeds = {
    "all_dates_all_sizes": seed("all", ALL_SIZES),
    "today_only": seed("today", ALL_SIZES),
    "yesterday_at_new_year": seed("yesterday", ALL_SIZES, today=36524),
    "last_week_first_days": seed("week", ALL_SIZES, today=3),
    "last_month_31_march": seed("month", ALL_SIZES, today=35519),
    "range_both": seed("range", AFTER | BEFORE | ALL_SIZES, b"06/01/97", b"06/30/97"),
    "range_after_later_than_before": seed("range", AFTER | BEFORE, b"06/01/97", b"05/01/97", 0, 100),
    "range_dashes_and_odd_days": seed("range", AFTER | BEFORE | ALL_SIZES, b"02-30-97", b"13-01-97"),
    "range_month_zero_and_negative": seed("range", AFTER | BEFORE | ALL_SIZES, b"00/15/97", b"-1/-9/50"),
    "range_bad_after": seed("range", AFTER | BEFORE | ALL_SIZES, b"6/1/97", b"06/30/97"),
    "range_bad_before_only": seed("range", AFTER | BEFORE | ALL_SIZES, b"06/01/97", b"06/30/9"),
    "range_hex_field": seed("range", AFTER | ALL_SIZES, b"0x/01/97"),
    "range_unchecked_junk": seed("range", ALL_SIZES, b"junk", b"junk"),
    "sizes_bounds": seed("all", AT_LEAST | AT_MOST, least=100, most=100),
    "sizes_negative_bounds": seed("week", AT_LEAST | AT_MOST, least=-2147483648, most=-1),
    "huge_steps": seed("month", ALL_SIZES, step=2147483647, years=-128, months=127),
    "utf8_texts": seed("range", AFTER | BEFORE, "０６/01/97".encode(), "06/01/9\u00e9".encode(), 0, 1 << 30),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
with open(os.path.join(here, "criteria.dict"), "w") as f:
    f.write("# Pieces of the criteria's date texts, for libFuzzer's -dict (written by make_criteria_corpus.py)\n")
    for word in ["/", "-", "0x", "0X", "\\x0A", "00", "12/31/99", "01/01/00", "02/29/00", "06/06/79"]:
        f.write(f'"{word}"\n')
print(f"{len(seeds)} seeds in {out}", file=sys.stderr)
