#!/usr/bin/python3
"""Token-id sequences with the SentencePiece library's own decoding of them.

Sequences mix ordinary pieces with byte pieces: whole UTF-8 characters spelled in bytes and
single stray bytes (each one U+FFFD). Two stray bytes never meet, where the library and a web
TextDecoder replace differently. Sentences encoded by the library check the round trip.

    /usr/bin/python3 make_spm_fixtures.py SPM_MODEL OUT.json
"""

import json
import random
import sys

import sentencepiece as spm

CHARACTERS = ["ü", "ğ", "ş", "ı", "İ", "ö", "ç", "€", "😀", "A", " ", "\n"]
SENTENCES = [
    "merhaba dünya",
    "Bugün hava çok güzel.",
    "Çalışma saatleri 09:00 – 17:30 arası.",
    "Hello world, this is a test recording.",
    "Ünlü bir şarkı: «Üsküdar'a gider iken» 🎵",
]
# The characters String.prototype.trim removes.
JS_WHITE_SPACE = (
    "\t\n\v\f\r \u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009"
    "\u200a\u2028\u2029\u202f\u205f\u3000\ufeff"
)


def main():
    processor = spm.SentencePieceProcessor(model_file=sys.argv[1])
    size = processor.get_piece_size()
    byte_id = {processor.id_to_piece(i): i for i in range(size) if processor.is_byte(i)}
    ordinary = [
        i
        for i in range(size)
        if not (processor.is_byte(i) or processor.is_control(i) or processor.is_unknown(i))
        and not processor.id_to_piece(i).startswith("<|")
    ]
    rng = random.Random(11)

    def spelled(text):
        return [byte_id[f"<0x{b:02X}>"] for b in text.encode("utf-8")]

    cases = []
    for _ in range(300):
        ids = []
        stray_last = False
        for _ in range(rng.randint(1, 14)):
            kind = rng.random()
            if kind < 0.55:
                ids.append(rng.choice(ordinary))
                stray_last = False
            elif kind < 0.85 or stray_last:
                ids += spelled(rng.choice(CHARACTERS))
                stray_last = False
            else:
                ids.append(byte_id[f"<0x{rng.randint(0x80, 0xFF):02X}>"])
                stray_last = True
        cases.append({"ids": ids, "text": processor.decode(ids).strip(JS_WHITE_SPACE)})
    for sentence in SENTENCES:
        ids = processor.encode(sentence)
        cases.append({"ids": ids, "text": processor.decode(ids).strip(JS_WHITE_SPACE)})
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        json.dump({"cases": cases}, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
