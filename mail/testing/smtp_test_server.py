#!/usr/bin/python3
"""The mail client tests' real SMTP server and message reader.

serve OUTDIR: an aiosmtpd server on a free loopback port; prints the port, then keeps every
message it accepts as OUTDIR/N.eml with its envelope in OUTDIR/N.json. It stops when its
standard input closes, so it never outlives the test.

parse FILE: reads a message with the email module and prints what the tests compare as JSON:
the decoded header fields, the display names and addresses of From, To and CC with the
defects the module found in them, the text, and each attachment's type, name and SHA-256.
"""
import asyncio
import binascii
import email
import email.policy
import hashlib
import json
import os
import sys


def serve(outdir):
    from aiosmtpd.smtp import SMTP

    class Keeper:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Keeper.count += 1
            base = os.path.join(outdir, str(Keeper.count))
            with open(base + ".eml.tmp", "wb") as f:
                f.write(envelope.original_content)
            with open(base + ".json", "w") as f:
                json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos}, f)
            os.rename(base + ".eml.tmp", base + ".eml")
            return "250 Message accepted"

    async def main():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(lambda: SMTP(Keeper(), hostname="test.local"), "127.0.0.1", 0)
        print(server.sockets[0].getsockname()[1], flush=True)
        # Ends when the test closes our standard input.
        await loop.run_in_executor(None, sys.stdin.read)
        server.close()

    asyncio.run(main())


def uu_blocks(text):
    blocks, current, name = [], None, None
    for line in text.splitlines():
        if current is None:
            if line.startswith("begin 600 "):
                current, name = bytearray(), line[len("begin 600 "):]
            continue
        if line == "end":
            blocks.append({"name": name, "sha256": hashlib.sha256(bytes(current)).hexdigest(), "size": len(current)})
            current = None
        elif line and line != "`":
            current += binascii.a2b_uu(line)
    return blocks


def parse(path):
    with open(path, "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    out = {"subject": str(msg.get("Subject", "")), "from": str(msg.get("From", "")),
           "to": str(msg.get("To", "")), "cc": str(msg.get("CC", "")), "parts": [], "text": None,
           "defects": [type(d).__name__ for d in msg.defects], "header_defects": []}
    for field in ("From", "To", "CC"):
        header = msg.get(field)
        key = field.lower() + "_addresses"
        out[key] = [] if header is None else [[a.display_name, a.addr_spec] for a in header.addresses]
        out["header_defects"] += [] if header is None else [field + ": " + type(d).__name__ for d in header.defects]
    for part in msg.walk():
        if part.is_multipart():
            continue
        name = part.get_filename()
        payload = part.get_payload(decode=True)
        if name is None and out["text"] is None:
            out["text"] = part.get_content()
            out["charset"] = part.get_content_charset()
        else:
            entry = {"type": part.get_content_type(), "name": name,
                     "sha256": hashlib.sha256(payload).hexdigest(), "size": len(payload)}
            if part.get_content_maintype() == "text":
                # The part's closing empty line adds line ends; the text's own come back as LF.
                entry["text"] = payload.replace(b"\r\n", b"\n").rstrip(b"\n").decode("latin-1")
            out["parts"].append(entry)
    out["uu"] = uu_blocks(out["text"] or "")
    print(json.dumps(out))


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        serve(sys.argv[2])
    else:
        parse(sys.argv[2])
