#!/usr/bin/python3
"""Builds assets/fonts/BrennIcon.ttf, the application's icon font.

The glyphs come from Material Icons (Debian package
fonts-material-design-icons-iconfont, Apache-2.0). The theme switch of the
rail needs two code points of its own: 0xE746 (shown in the dark theme: a sun,
"switch to light") and 0xE72F (shown otherwise: a moon, "switch to dark").
The other icons the window draws keep their Material code points.

Needs fontTools (Debian package python3-fonttools; scripts/install-deps.sh
installs both). Run from anywhere:

    /usr/bin/python3 tools/icon_font/build_icon_font.py [OUT.ttf]

The generated font is committed beside this script's output notes in
assets/fonts/README.md, so a build never needs to run it.
"""

import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

SOURCE = pathlib.Path("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf")
FAMILY = "BrennIcon"

# Our code point -> Material code point.
REMAPPED = {
    0xE746: 0xE518,  # light_mode (sun): shown while the dark theme is in force
    0xE72F: 0xE51C,  # dark_mode (moon): shown otherwise
}
# Kept at their Material code points.
KEPT = {
    0xE8B8: "settings (gear)",
    0xE1B1: "devices",
    0xE5CC: "chevron_right",
    0xE5C4: "arrow_back",
    0xE5CA: "check",
    0xE40A: "palette",
    0xE8E2: "translate",
    0xE41D: "style",
    0xE894: "language",
    0xE5CD: "close",
    0xE15B: "remove (minimise)",
    0xE3C6: "crop_square (maximise)",
    0xE3E0: "filter_none (restore)",
}


def build(out: pathlib.Path) -> None:
    font = TTFont(str(SOURCE))
    wanted = sorted(set(REMAPPED.values()) | set(KEPT))
    options = subset.Options()
    options.layout_features = []  # no ligatures: the icons are reached by code point only
    options.name_IDs = ["*"]
    options.notdef_outline = True
    sub = subset.Subsetter(options)
    sub.populate(unicodes=wanted)
    sub.subset(font)

    material = font.getBestCmap()
    glyph_for = {ours: material[theirs] for ours, theirs in REMAPPED.items()}
    for table in font["cmap"].tables:
        if table.isUnicode():
            for ours, glyph in glyph_for.items():
                table.cmap[ours] = glyph

    names = font["name"]
    for record in list(names.names):
        if record.nameID in (16, 17, 21, 22):
            names.removeNames(nameID=record.nameID)
    names.setName(FAMILY, 1, 3, 1, 0x409)
    names.setName("Regular", 2, 3, 1, 0x409)
    names.setName(FAMILY, 4, 3, 1, 0x409)
    names.setName(FAMILY + "-Regular", 6, 3, 1, 0x409)
    names.setName(FAMILY + " 1.0 (from Material Icons, Apache-2.0)", 5, 3, 1, 0x409)
    names.setName(FAMILY, 1, 1, 0, 0)
    names.setName(FAMILY, 4, 1, 0, 0)
    names.setName(FAMILY + "-Regular", 6, 1, 0, 0)

    out.parent.mkdir(parents=True, exist_ok=True)
    font.save(str(out))


def main() -> int:
    root = pathlib.Path(__file__).resolve().parents[2]
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "assets" / "fonts" / "BrennIcon.ttf"
    if not SOURCE.exists():
        print(f"missing {SOURCE}: apt-get install fonts-material-design-icons-iconfont", file=sys.stderr)
        return 1
    build(out)
    check = TTFont(str(out)).getBestCmap()
    for cp in list(REMAPPED) + list(KEPT):
        if cp not in check:
            print(f"code point {cp:#x} missing from {out}", file=sys.stderr)
            return 1
    print(f"wrote {out} ({out.stat().st_size} bytes, {len(check)} code points)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
