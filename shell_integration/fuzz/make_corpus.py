#!/usr/bin/python3
"""Writes the seed corpus of shell_progman_fuzz: the setup wizard's execute texts, names that
hold the closing texts, quotes and escapes, and texts of no command."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus")
os.makedirs(out, exist_ok=True)
seeds = {
    "create_group": b"[CreateGroup(Orbelane,)]",
    "create_group_closing_inside": b"[CreateGroup(a,)] [b,)]",
    "replace_item": b"[Replaceitem(Orbelane 95/NT v1.10)]",
    "add_item": b'[Additem("/opt/orbelane/orbelane",Orbelane 95/NT v1.20,,,)]',
    "add_item_arguments": b'[Additem("/opt/my apps/o$1" /uninstall %u,Orbelane 95/NT Uninstall,,,)]',
    "add_item_quotes": b'[Additem("/a"b" x,"n\\\n,,,)]',
    "show_group": b"[ShowGroup(nonexist,1)]",
    "no_command": b"[DeleteGroup(x)]",
    "utf8_name": "[CreateGroup(Grüppe \U0001F600,)]".encode(),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
print(f"{len(seeds)} seeds in {out}", file=sys.stderr)
