#!/usr/bin/env python3
"""Builds the product's icon font (a TrueType file) from its outline source.

usage: build-icon-font.py <outlines.json> <output.ttf>

The source lists the family name, the metrics and, per glyph, its name, code point (hexadecimal)
advance width and straight-edged contours. Run at build time; needs Debian's python3-fonttools.
"""
import json
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def draw(contours):
    pen = TTGlyphPen(None)
    for contour in contours:
        pen.moveTo(tuple(contour[0]))
        for point in contour[1:]:
            pen.lineTo(tuple(point))
        pen.closePath()
    return pen.glyph()


def main(source_path, output_path):
    with open(source_path, encoding="utf-8") as source:
        outlines = json.load(source)
    units = outlines["unitsPerEm"]
    names = [".notdef"] + [g["name"] for g in outlines["glyphs"]]

    builder = FontBuilder(units, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({int(g["unicode"], 16): g["name"] for g in outlines["glyphs"]})
    glyphs = {".notdef": draw([])}
    metrics = {".notdef": (units // 2, 0)}
    for g in outlines["glyphs"]:
        glyphs[g["name"]] = draw(g["contours"])
        xs = [p[0] for c in g["contours"] for p in c]
        metrics[g["name"]] = (g["advance"], min(xs) if xs else 0)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=outlines["ascent"], descent=-outlines["descent"])
    builder.setupNameTable({"familyName": outlines["family"], "styleName": outlines["style"]})
    builder.setupOS2(sTypoAscender=outlines["ascent"], sTypoDescender=-outlines["descent"],
                     usWinAscent=outlines["ascent"], usWinDescent=outlines["descent"])
    builder.setupPost()
    builder.save(output_path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
