#!/usr/bin/env python3
"""Writes ui/fonts/velora-symbols.woff2: the few symbols of the interface that the fonts a system
brings may lack, drawn here so that no font file of anyone else's is shipped. Today that is the
full-width plus of "＋ Hesap Ekle" (U+FF0B), which DejaVu (Debian's default) and Noto Color Emoji
do not cover, so the desktop host showed an empty box. It is drawn like DejaVu Sans's "+" (same
stroke, arm length and height above the baseline) centred in a full-width advance, and the font
carries DejaVu Sans's line metrics, so a line holding it is as tall as any other.

Needs fontTools with brotli (Debian: python3-fonttools python3-brotli). Run from the repository:
    /usr/bin/python3 tools/fonts/make-symbols-font.py
"""
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS_PER_EM = 2048
ASCENT, DESCENT = 1901, -483  # DejaVu Sans
OUT = Path(__file__).resolve().parents[2] / "ui" / "fonts" / "velora-symbols.woff2"


def empty():
    # The font is used only for the characters it maps (CSS unicode-range): nothing falls back here.
    return TTGlyphPen(None).glyph()


def fullwidth_plus():
    # DejaVu Sans "+": arms 1282 units long, stroke 168 (horizontal) and 170 (vertical) units,
    # crossing 642 units above the baseline.
    centre_x, centre_y = UNITS_PER_EM // 2, 642
    half_arm, half_stroke = 641, 85
    pen = TTGlyphPen(None)
    pen.moveTo((centre_x - half_stroke, centre_y + half_arm))
    pen.lineTo((centre_x + half_stroke, centre_y + half_arm))
    pen.lineTo((centre_x + half_stroke, centre_y + half_stroke))
    pen.lineTo((centre_x + half_arm, centre_y + half_stroke))
    pen.lineTo((centre_x + half_arm, centre_y - half_stroke))
    pen.lineTo((centre_x + half_stroke, centre_y - half_stroke))
    pen.lineTo((centre_x + half_stroke, centre_y - half_arm))
    pen.lineTo((centre_x - half_stroke, centre_y - half_arm))
    pen.lineTo((centre_x - half_stroke, centre_y - half_stroke))
    pen.lineTo((centre_x - half_arm, centre_y - half_stroke))
    pen.lineTo((centre_x - half_arm, centre_y + half_stroke))
    pen.lineTo((centre_x - half_stroke, centre_y + half_stroke))
    pen.closePath()
    return pen.glyph()


def main():
    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    order = [".notdef", "uniFF0B"]
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({0xFF0B: "uniFF0B"})
    builder.setupGlyf({".notdef": empty(), "uniFF0B": fullwidth_plus()})
    builder.setupHorizontalMetrics({".notdef": (UNITS_PER_EM // 2, 0), "uniFF0B": (UNITS_PER_EM, 383)})
    builder.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    builder.setupNameTable({"familyName": "Velora Symbols", "styleName": "Regular"})
    builder.setupOS2(
        sTypoAscender=ASCENT,
        sTypoDescender=DESCENT,
        sTypoLineGap=0,
        usWinAscent=ASCENT,
        usWinDescent=-DESCENT,
    )
    builder.setupPost()
    builder.font.flavor = "woff2"
    OUT.parent.mkdir(parents=True, exist_ok=True)
    builder.save(str(OUT))
    print(f"{OUT}: {OUT.stat().st_size} bytes")


if __name__ == "__main__":
    main()
