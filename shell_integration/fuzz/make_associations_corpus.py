#!/usr/bin/python3
"""Writes the seed corpus and dictionary of shell_associations_fuzz: classes roots as lines of
'key', 'key=unnamed value' or 'key|value name=value', from a plain association to odd names."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "associations_corpus")
os.makedirs(out, exist_ok=True)
seeds = {
    "typical": "\n".join([
        ".txt=txtfile",
        ".txt|Content Type=text/plain",
        ".txt\\shell\\print\\command=lp %1",
        "txtfile=Text Document",
        "txtfile\\shell\\open\\command=edit \"%1\"",
        "txtfile\\shell\\open\\ddeexec=[open(\"%1\")]",
        "txtfile\\shell\\open\\ddeexec\\application=Edit",
        "txtfile\\shell\\open\\ddeexec\\topic=System",
        "txtfile\\shell\\open\\ddeexec\\ifexec=[ifexec]",
        "txtfile\\shell\\view",
    ]),
    "no_default_value": ".bare\\shell\\run\n.bare|Content Type=",
    "missing_class": ".lost=nosuchclass\n.lost\\shell\\open\\command=x",
    "class_name_with_backslash": ".deep=a\\b\na\\b=Nested\na\\b\\shell\\open\\command=y",
    "class_name_with_control": ".ctl=a\tb\n.ctl|Content Type=text/x\r\ny",
    "only_a_dot": ".=dotclass\n.\\shell\\open\\command=z\ndotclass=Dot",
    "cases_differ": ".TXT=TxtFile\ntxtFILE=Text\nTXTFILE\\SHELL\\Open\\Command=c\n.txt\\Shell\\OPEN\\ddeexec\\Topic=t",
    "dde_without_ddeexec_value": ".d=dfile\ndfile=D\ndfile\\shell\\go\\ddeexec\\application=App",
    "dotted_extension": ".tar.gz=targz\n.tar.gz|Content Type=application/gzip\ntargz=Tar",
    "empty_parts": "\\\\.x\\\\=xfile\nxfile\\\\shell\\\\\\\\a\\command=q\n=root value\n|named=root",
    "utf8": ".ü=Ümlaut\nÜmlaut=Ä document \U0001F600\nümlaut\\shell\\öffnen\\command=ö",
}
for name, text in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(text.encode())
with open(os.path.join(here, "associations.dict"), "w") as f:
    f.write("# Key and value names the association editor reads, for libFuzzer's -dict "
            "(written by make_associations_corpus.py)\n")
    for word in ["\\\\shell\\\\", "\\\\command", "\\\\ddeexec", "\\\\application", "\\\\topic",
                 "|Content Type=", ".", "=", "\\x0A", "\\\\"]:
        f.write(f'"{word}"\n')
print(f"{len(seeds)} seeds in {out}", file=sys.stderr)
