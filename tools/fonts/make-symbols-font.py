#!/usr/bin/env python3
"""Writes fonts/velora-symbols.woff2 into the built application tree: the few symbols of the interface that the fonts a system
brings may lack, drawn here so that no font file of anyone else's is shipped. Today that is the
full-width plus of "＋ Hesap Ekle" (U+FF0B), which DejaVu (Debian's default) and Noto Color Emoji
do not cover, so the desktop host showed an empty box. It is drawn like DejaVu Sans's "+" (same
stroke, arm length and height above the baseline) centred in a full-width advance, and the font
carries DejaVu Sans's line metrics, so a line holding it is as tall as any other.

Needs fontTools with brotli (Debian: python3-fonttools python3-brotli). `tools/build-ui.sh` runs it:
    /usr/bin/python3 tools/fonts/make-symbols-font.py BUILT_UI_DIR
"""
import io
import sys
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS_PER_EM = 2048
ASCENT, DESCENT = 1901, -483  # DejaVu Sans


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


def main(out):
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
    # The same bytes at every build, so an unchanged tree rebuilds nothing downstream.
    fixed = timestampFromString("Mon Jan  1 00:00:00 2024")
    builder.font["head"].created = builder.font["head"].modified = fixed
    builder.font.recalcTimestamp = False
    data = io.BytesIO()
    builder.save(data)
    if not out.exists() or out.read_bytes() != data.getvalue():
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_bytes(data.getvalue())


if __name__ == "__main__":
    main(Path(sys.argv[1]) / "fonts" / "velora-symbols.woff2")
