#!/usr/bin/env python3
"""Packs the popup's skin folder into the ZIP archive that the program carries as its "ZIPRES"/"SKINDATA"
resource. Member names are fixed (the skin's descriptors and the archive reader rely on them), folder
entries come before their pictures, and every entry has the same time stamp, so the archive is the
same bytes on every build. The pictures for 200 % displays ("NAME@2x.png") follow all the plain ones, in
the same order.

    pack-skin.py SKIN_FOLDER OUTPUT.zip
"""
import sys
import zipfile
from pathlib import Path

VARIANT_FOLDERS = ("skin1", "skin2", "skin3")
BUTTON_PICTURES = ("btn_normal.png", "btn_hor.png", "btn_down.png")
TOP_LEVEL = ("main_frame.xml", "close_normal.png", "close_down.png")
FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def plain_members():
    """(member name, source path relative to the skin folder or None for a folder entry), in order."""
    for name in TOP_LEVEL:
        yield name, name
    for folder in VARIANT_FOLDERS:
        yield folder + "/", None
        for name in ("bg.png",) + BUTTON_PICTURES:
            yield f"{folder}/{name}", f"{folder}/{name}"


def members():
    """Every member in archive order: the plain ones, then each picture's "@2x" counterpart."""
    plain = list(plain_members())
    yield from plain
    for name, rel in plain:
        if rel is not None and name.endswith(".png"):
            scaled = name[: -len(".png")] + "@2x.png"
            yield scaled, scaled


def pack(source: Path, output: Path) -> None:
    missing = [rel for _, rel in members() if rel and not (source / rel).is_file()]
    if missing:
        sys.exit("pack-skin: missing from %s: %s" % (source, ", ".join(missing)))
    temporary = output.with_suffix(output.suffix + ".part")
    with zipfile.ZipFile(temporary, "w") as archive:
        for name, rel in members():
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.create_system = 0
            if rel is None:
                info.external_attr = 0x10  # MS-DOS directory attribute
                archive.writestr(info, b"", compress_type=zipfile.ZIP_STORED)
            else:
                info.external_attr = 0x20  # MS-DOS archive attribute
                archive.writestr(info, (source / rel).read_bytes(), compress_type=zipfile.ZIP_DEFLATED,
                                 compresslevel=9)
    temporary.replace(output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    pack(Path(sys.argv[1]), Path(sys.argv[2]))
