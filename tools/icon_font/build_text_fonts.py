#!/usr/bin/python3
"""Prepares the five text font families the settings offer, under the exact
family names the settings store ("ComicNeue", "IndieFlower", "BalooBhai2",
"Inconsolata", "Neucha"), as assets/fonts/*.ttf / *.otf.

Sources (SIL Open Font License 1.1; Inconsolata 1.0):
  ComicNeue    Debian fonts-comic-neue      /usr/share/fonts/opentype/comic-neue/ComicNeue-{Regular,Bold}.otf
  Inconsolata  Debian fonts-inconsolata     /usr/share/fonts/truetype/inconsolata/Inconsolata.otf
  IndieFlower  npm @fontsource/indie-flower@5.3.0  files/indie-flower-latin-400-normal.woff
  BalooBhai2   npm @fontsource/baloo-bhai-2@5.3.0  files/baloo-bhai-2-latin-{400,700}-normal.woff
  Neucha       npm @fontsource/neucha@5.3.0        files/neucha-latin-400-normal.woff

The npm packages are fetched with `npm pack` into a temporary folder. Only the
name table changes (family, style, full and PostScript names); WOFF files are
unpacked to plain sfnt so every FreeType build reads them. None of the renamed
fonts declares a Reserved Font Name. Needs fontTools
(python3-fonttools). The results are committed, so a build never runs this.

    /usr/bin/python3 tools/icon_font/build_text_fonts.py
"""

import pathlib
import shutil
import subprocess
import sys
import tarfile
import tempfile

from fontTools.ttLib import TTFont

DEBIAN = [
    ("ComicNeue", "Regular", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf", "ComicNeue-Regular.otf"),
    ("ComicNeue", "Bold", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf", "ComicNeue-Bold.otf"),
    # Inconsolata is under OFL 1.0, whose Reserved Font Name is the font's own
    # name, and its family is already "Inconsolata": copied unchanged.
    ("Inconsolata", None, "/usr/share/fonts/truetype/inconsolata/Inconsolata.otf", "Inconsolata-Regular.otf"),
]
NPM = [
    ("IndieFlower", "Regular", "@fontsource/indie-flower@5.3.0", "indie-flower-latin-400-normal.woff",
     "IndieFlower-Regular.ttf"),
    ("BalooBhai2", "Regular", "@fontsource/baloo-bhai-2@5.3.0", "baloo-bhai-2-latin-400-normal.woff",
     "BalooBhai2-Regular.ttf"),
    ("BalooBhai2", "Bold", "@fontsource/baloo-bhai-2@5.3.0", "baloo-bhai-2-latin-700-normal.woff",
     "BalooBhai2-Bold.ttf"),
    ("Neucha", "Regular", "@fontsource/neucha@5.3.0", "neucha-latin-400-normal.woff", "Neucha-Regular.ttf"),
]


def rename(src: pathlib.Path, family: str, style, out: pathlib.Path) -> None:
    if style is None:
        shutil.copyfile(src, out)
        return
    font = TTFont(str(src))
    font.flavor = None  # WOFF -> plain sfnt
    names = font["name"]
    for nid in (16, 17, 21, 22):
        names.removeNames(nameID=nid)
    full = family if style == "Regular" else f"{family} {style}"
    for platform, enc, lang in ((3, 1, 0x409), (1, 0, 0)):
        names.setName(family, 1, platform, enc, lang)
        names.setName(style, 2, platform, enc, lang)
        names.setName(full, 4, platform, enc, lang)
        names.setName(f"{family}-{style}", 6, platform, enc, lang)
    if "CFF " in font:
        # The CFF table carries its own names; keep them in step.
        cff = font["CFF "].cff
        cff.fontNames = [f"{family}-{style}"]
        top = cff.topDictIndex[0]
        top.FamilyName = family
        top.FullName = full
    font.save(str(out))


def npm_pack(package: str, into: pathlib.Path) -> pathlib.Path:
    result = subprocess.run(["npm", "pack", package, "--silent"], cwd=into, check=True, capture_output=True, text=True)
    tarball = into / result.stdout.strip().splitlines()[-1]
    target = into / tarball.stem
    with tarfile.open(tarball) as tar:
        tar.extractall(target)
    return target / "package" / "files"


def main() -> int:
    root = pathlib.Path(__file__).resolve().parents[2]
    out_dir = root / "assets" / "fonts"
    out_dir.mkdir(parents=True, exist_ok=True)
    for family, style, src, name in DEBIAN:
        rename(pathlib.Path(src), family, style, out_dir / name)
        print("wrote", out_dir / name)
    with tempfile.TemporaryDirectory() as tmp:
        unpacked = {}
        for family, style, package, file, name in NPM:
            if package not in unpacked:
                unpacked[package] = npm_pack(package, pathlib.Path(tmp))
            rename(unpacked[package] / file, family, style, out_dir / name)
            print("wrote", out_dir / name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
