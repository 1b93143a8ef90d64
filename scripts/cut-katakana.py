#!/usr/bin/python3
"""Cuts the katakana subset of the text reveal from Debian's M+ 1 font (fonts-mplus, SIL OFL
1.1, which allows modified versions) and writes its licence next to it.

usage: cut-katakana.py OUTPUT_FOLDER
"""
import pathlib
import sys

from fontTools import subset

SOURCE = pathlib.Path("/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf")
COPYRIGHT = pathlib.Path("/usr/share/doc/fonts-mplus/copyright")

# The signs the reveal shows for A-Z and the accented capitals: 26 distinct katakana.
KATAKANA = [
    0x30A2, 0x30D3, 0x30B7, 0x30C7, 0x30A8, 0x30D5, 0x30B8, 0x30CF, 0x30A4, 0x30B1, 0x30EB,
    0x30E0, 0x30F3, 0x30AA, 0x30D4, 0x30AD, 0x30E9, 0x30B9, 0x30C8, 0x30A6, 0x30F4, 0x30EF,
    0x30AF, 0x30E4, 0x30BC, 0x30CB,
]


def licence_text() -> str:
    """The copyright line and the OFL text of the Debian copyright file, unfolded."""
    lines = COPYRIGHT.read_text(encoding="utf-8").splitlines()
    holder = next(l.split(":", 1)[1].strip() for l in lines if l.startswith("Copyright:"))
    # The stand-alone licence paragraph is the last "License:" line; its text is indented.
    start = max(i for i, l in enumerate(lines) if l.startswith("License: OFL-1.1")) + 1
    body = []
    for line in lines[start:]:
        if line and not line.startswith(" "):
            break
        body.append("" if line.strip() == "." else line[1:])
    head = [
        "Katakana subset embedded in ZELK TORNAVEL: 26 signs cut from M+ 1 Bold",
        "(Debian package fonts-mplus) by scripts/cut-katakana.py.",
        "",
        "Copyright " + holder,
        "",
    ]
    return "\n".join(head + body).rstrip() + "\n"


def main() -> int:
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    options = subset.Options()
    options.layout_features = []
    options.hinting = False
    options.desubroutinize = True
    options.drop_tables += ["GSUB", "GPOS", "GDEF"]
    options.name_IDs = ["*"]
    font = subset.load_font(str(SOURCE), options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=KATAKANA)
    subsetter.subset(font)
    subset.save_font(font, str(out / "KatakanaSubset.otf"), options)
    (out / "Katakana-LICENSE.txt").write_text(licence_text(), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
