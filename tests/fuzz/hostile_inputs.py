#!/usr/bin/env python3
"""Writes the hostile inputs of every XML reader into the fuzz corpora, as "hostile-<case>".

Each case is built from the XML grammar around a small file of the reader's own kind (a state,
a preset, the MIDI map, the pad templates): depth hidden behind comments, CDATA, processing
instructions and a document type; entity definitions and references, nested and recursive;
character references cut off or out of range; numbers that are no plain finite number; repeated
attributes; encoding marks; texts cut at every kind of token. States go in as the block a host
hands back ("VC2!", the length, the text, a zero), for the state and the CLAP stream alike.

The corpora are replayed by the sanitizer build (ctest -L fuzz), and the release build loads
the same inputs through a VST3 host's session, a CLAP host's stream, a preset picked from the
menu and a MIDI map in place when an instance starts. Run again after changing a case:
    python3 tests/fuzz/hostile_inputs.py
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"

# The body of each reader's own kind of file, with the numbers it reads marked as {n}.
KINDS = {
    "state": ('<ZELK_TORNAVEL presetName="H" factory="{n}" version="0.5.0" soundName="" sequenceName="">',
              '<PARAM id="edge" value="{n}"/><PARAM id="bite" value="0.5"/><PARAM id="rate" value="{n}"/>'
              '<PAD on="{n}" rate="{n}" size="{n}" t0="edge" d0="{n}"/>'
              '<MIDI_MAP><LINK channel="{n}" cc="{n}" param="edge"/><LINK channel="2" cc="9" action="{n}"/></MIDI_MAP>'
              '<MIDI_SETTINGS channel="{n}" programChange="{n}" thru="{n}" outChannel="{n}"/>'
              '<VAIVEN><SHORE index="{n}" name="A" values="edge={n} bite=0.2"/><SHORE index="2" name="B" values="edge=300"/></VAIVEN>',
              '</ZELK_TORNAVEL>'),
    "user": ('<ZELK_TORNAVEL>', '<PARAM id="edge" value="{n}"/><PARAM id="bite" value="0.5"/><PARAM id="rate" value="{n}"/>',
             '</ZELK_TORNAVEL>'),
    "map": ('<MIDI_MAP>', '<LINK channel="{n}" cc="{n}" param="edge"/><LINK channel="2" cc="9" action="{n}"/>', '</MIDI_MAP>'),
    "templates": ('<PADTEMPLATES>', '<TEMPLATE name="T" corners="{n}" t0="edge" c0="bite" d0="{n}" t1="" c1="" d1="0"'
                  ' t2="" c2="" d2="0" t3="" c3="" d3="0"/>', '</PADTEMPLATES>'),
}
TARGETS = {  # fuzz target: (kind, wrapped as a state block)
    "state_block": ("state", True),
    "clap_state": ("state", True),
    "user_file": ("user", False),
    "midi_map_file": ("map", False),
    "pad_template_file": ("templates", False),
}
DECL = '<?xml version="1.0" encoding="UTF-8"?>'
NUMBERS = {
    "long-exponent": "1e9999999999", "long-negative-exponent": "-1e9999999999", "tiny-exponent": "1e-9999999999",
    "hex": "0x10", "hex-float": "0x1p3", "nan": "nan", "nan-caps": "NaN", "inf": "inf", "minus-inf": "-inf",
    "infinity": "Infinity", "minus-zero": "-0", "plus": "+0.5", "blanks": " 0.5 ", "past-float": "1e39",
    "twenty-digits": "99999999999999999999", "past-int": "-2147483649", "fraction": "1.5", "empty": "",
    "comma": "1,5", "arabic-digits": "\u0661\u0662", "trailing-word": "12abc", "many-zeros": "0." + "0" * 5000 + "1",
}


def body(kind, number="1"):
    head, inner, tail = KINDS[kind]
    return head.replace("{n}", number), inner.replace("{n}", number), tail


def whole(kind, number="1", before="", inside_first="", inside_last=""):
    head, inner, tail = body(kind, number)
    return DECL + before + head + inside_first + inner + inside_last + tail


def cases(kind):
    head, inner, tail = body(kind)
    out = {}
    deep = 5000
    behind = {
        "comment": ("<!--", "-->"), "cdata": ("<![CDATA[", "]]>"), "pi": ("<?p ", "?>"),
    }
    for name, (open_, close) in behind.items():
        out[f"deep-behind-{name}"] = whole(kind, inside_first=open_ + "</z>" * deep + close + "<z>" * deep + "</z>" * deep)
    out["deep-behind-pi-before-root"] = DECL + "<?p " + "</z>" * deep + "?>" + head + "<z>" * deep + "</z>" * deep + inner + tail
    out["deep-behind-doctype"] = DECL + "<!DOCTYPE r [<!-- " + "</z>" * deep + " -->]>" + head + "<z>" * deep + "</z>" * deep + inner + tail
    out["deep-in-the-open"] = whole(kind, inside_first="<z>" * 20000 + "</z>" * 4000)
    out["depth-at-the-limit"] = whole(kind, inside_first="<z>" * 63 + "</z>" * 63)
    out["depth-past-the-limit"] = whole(kind, inside_first="<z>" * 64 + "</z>" * 64)
    out["doctype"] = DECL + "<!DOCTYPE r>" + head + inner + tail
    laughs = '<!ENTITY a0 "ha">' + "".join(f'<!ENTITY a{i} "{("&a" + str(i - 1) + ";") * 10}">' for i in range(1, 10))
    out["entities-laughing"] = DECL + f"<!DOCTYPE r [{laughs}]>" + head.replace('"H"', '"&a9;"').replace('name="T"', 'name="&a9;"') + inner + tail
    out["entities-recursive"] = DECL + '<!DOCTYPE r [<!ENTITY x "&y;"><!ENTITY y "&x;">]>' + head + inner.replace('"edge"', '"&x;"', 1) + tail
    out["entity-outside"] = DECL + '<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]>' + head + inner.replace('"edge"', '"&x;"', 1) + tail
    out["entity-parameter"] = DECL + '<!DOCTYPE r [<!ENTITY % p "<!ENTITY x \'edge\'>"> %p;]>' + head + inner.replace('"edge"', '"&x;"', 1) + tail
    out["entity-undeclared"] = whole(kind).replace('"edge"', '"&x;"', 1)
    out["entities-predefined-and-references"] = whole(kind).replace('"edge"', '"&#x65;d&#103;&amp;e&lt;&gt;&quot;&apos;"', 1)
    out["character-reference-cut-short"] = "<x>&#x"
    out["character-reference-cut-in-attribute"] = whole(kind).replace('"edge"', '"&#x6', 1).split('&#x6')[0] + "&#x6"
    out["character-reference-zero"] = whole(kind).replace('"edge"', '"&#0;"', 1)
    out["character-reference-surrogate"] = whole(kind).replace('"edge"', '"&#xD800;"', 1)
    out["character-reference-past-unicode"] = whole(kind).replace('"edge"', '"&#x110000;"', 1)
    out["character-reference-long"] = whole(kind).replace('"edge"', '"&#' + "0" * 400 + '101;dge"', 1)
    for name, number in NUMBERS.items():
        out[f"number-{name}"] = whole(kind, number)
    first_tag_end = inner.index(" ")
    out["attribute-repeated"] = DECL + head + inner[:first_tag_end] + ' id="bite" name="x" name="y"' + inner[first_tag_end:] + tail
    out["attributes-too-many"] = DECL + head + inner[:first_tag_end] + "".join(f' a{i}="1"' for i in range(300)) + inner[first_tag_end:] + tail
    out["siblings-many"] = whole(kind, inside_last='<PARAM id="nothing" value="1"/>' * 4000)
    out["processing-instruction-after-an-element"] = whole(kind, inside_first="x<?y?>z")
    out["text-and-cdata-around"] = whole(kind, inside_first="text<![CDATA[<PARAM id=\"edge\" value=\"1\"/>]]>", inside_last="<!-- -->")
    out["zero-byte"] = whole(kind).replace("><", ">\0<", 1)
    out["second-root"] = whole(kind) + head + tail
    out["junk-after-root"] = whole(kind) + "junk"
    out["no-root-end"] = DECL + head + inner
    out["attribute-long"] = whole(kind).replace('"edge"', '"' + "e" * 50000 + '"', 1)
    return out


def encodings(kind):
    text = whole(kind).replace('"H"', '"H\u00e9"').replace('"T"', '"T\u00e9"')
    plain = text.replace(DECL, "")
    return {
        "mark-utf8": b"\xef\xbb\xbf" + text.encode("utf-8"),
        "mark-utf16le": b"\xff\xfe" + plain.encode("utf-16-le"),
        "mark-utf16be": b"\xfe\xff" + plain.encode("utf-16-be"),
        "mark-utf32le": b"\xff\xfe\x00\x00" + plain.encode("utf-32-le"),
        "utf16-without-mark": plain.encode("utf-16-le"),
        "declared-latin1": ('<?xml version="1.0" encoding="ISO-8859-1"?>' + plain).encode("latin-1"),
        "declared-unknown": ('<?xml version="1.0" encoding="KOI8-R"?>' + plain).encode("utf-8"),
        "declared-utf16-in-utf8": ('<?xml version="1.0" encoding="UTF-16"?>' + plain).encode("utf-8"),
        "mark-utf8-declared-latin1": b"\xef\xbb\xbf" + ('<?xml version="1.0" encoding="ISO-8859-1"?>' + plain).encode("utf-8"),
        "not-utf8": text.encode("utf-8").replace(b"\xc3\xa9", b"\xc3\x28"),
        "stray-continuation": text.encode("utf-8").replace(b"\xc3\xa9", b"\xa9\x80"),
        "overlong": text.encode("utf-8").replace(b"\xc3\xa9", b"\xc0\xaf"),
    }


def cuts(kind):
    """The text with every kind of token, cut inside each."""
    text = (DECL + "<!-- a comment -->" + body(kind)[0] + '<![CDATA[cdata]]><?pi x?>&amp;&#x41;' + body(kind)[1]
            + '<z a="&lt;&#66;">t</z>' + body(kind)[2])
    marks = {
        "in-the-declaration": text.index("version") + 3, "in-a-comment": text.index("a comment") + 2,
        "in-a-tag-name": text.index("<", len(DECL) + 5) + 3, "in-an-attribute-name": text.index('="', len(DECL) + 20) - 1,
        "after-an-equals": text.index('="', len(DECL) + 20) + 1, "in-an-attribute-value": text.index('="', len(DECL) + 20) + 2,
        "in-an-entity": text.index("&amp;") + 3, "in-a-character-reference": text.index("&#x41;") + 4,
        "in-cdata": text.index("cdata") + 2, "in-a-processing-instruction": text.index("?pi") + 2,
        "before-the-root-ends": text.rindex("</"), "in-the-root-end": text.rindex("</") + 3,
    }
    return {f"cut-{name}": text[:at] for name, at in marks.items()}


def block(data):
    return b"VC2!" + struct.pack("<I", len(data)) + data + b"\0"


def main():
    written = 0
    for target, (kind, wrapped) in TARGETS.items():
        folder = CORPUS / target
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.glob("hostile-*"):
            old.unlink()
        inputs = {name: text.encode("utf-8") for name, text in {**cases(kind), **cuts(kind)}.items()}
        inputs.update(encodings(kind))
        for name, data in inputs.items():
            (folder / f"hostile-{name}").write_bytes(block(data) if wrapped else data)
            written += 1
    print(f"{written} hostile inputs written into {CORPUS}")


if __name__ == "__main__":
    main()
