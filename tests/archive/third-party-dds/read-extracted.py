"""Packs textures into a texture archive with vesk-archive, extracts them, and lets readers that
are not ours judge the extracted files: NVIDIA Texture Tools' nvddsinfo must read each header as
the stored format, shape and cube map; Pillow must decode each file it can read to the same
pixels as the file that was packed. Packing the extracted files again must give the same archive.

Usage: read-extracted.py <vesk-archive> <folder of third-party fixtures>
"""
import filecmp
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image

VESK, FIXTURES = sys.argv[1], sys.argv[2]

# Fixtures of other writers: file -> stored DXGI format.
WRITTEN = {
    "imagemagick-dxt1-mips.dds": 71,
    "imagemagick-dxt5-alpha.dds": 77,
    "imagemagick-bgra.dds": 87,
    "nvtt-bc2.dds": 74,
    "nvtt-bc4.dds": 80,
    "nvtt-bc5.dds": 83,
    "nvtt-bc1-odd.dds": 71,
    "nvtt-cube.dds": 88,
    "pillow-bgra.dds": 87,
}

# How a reader must see each stored format: a legacy four-character code, legacy channel masks
# (red, green, blue, alpha), or the DXGI number of the extended header.
LEGACY_CODES = {71: "DXT1", 74: "DXT3", 77: "DXT5", 83: "ATI2"}
LEGACY_MASKS = {
    87: (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000),
    88: (0x00FF0000, 0x0000FF00, 0x000000FF, 0),
    28: (0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000),
}
BLOCK_BYTES = {72: 8, 75: 16, 78: 16, 81: 8, 84: 16, 99: 16}
# Formats that come back with the extended header, which Debian 12's Pillow does not decode.
PILLOW_READS_NO_EXTENDED = {31, 72, 75, 78, 80, 81, 91, 93}


def header(width, height, fourcc=b"DX10", dxgi=None, rgb_masks=None, cube=False):
    """A header of the kind DDS writers make; pixel data follows it."""
    flags = 0x40 | (0x1 if rgb_masks and rgb_masks[3] else 0) if rgb_masks else 0x4
    pixel_format = struct.pack("<2I4sI4I", 32, flags, b"\0" * 4 if rgb_masks else fourcc,
                               32 if rgb_masks else 0, *(rgb_masks or (0, 0, 0, 0)))
    caps = struct.pack("<5I", 0x1008 if cube else 0x1000, 0xFE00 if cube else 0, 0, 0, 0)
    data = (b"DDS " + struct.pack("<7I", 124, 0x1007, height, width, 0, 0, 1) + b"\0" * 44 +
            pixel_format + caps)
    if dxgi is not None:
        data += struct.pack("<5I", dxgi, 3, 0x4 if cube else 0, 1, 0)
    return data


def made_inputs():
    """Textures in the formats no writer here makes: file -> (bytes, stored format)."""
    made = {}
    for dxgi in (29, 31, 91, 93):
        made[f"dx10-{dxgi}.dds"] = (header(8, 4, dxgi=dxgi) + os.urandom(8 * 4 * 4), dxgi)
    for dxgi, block in BLOCK_BYTES.items():
        made[f"dx10-{dxgi}.dds"] = (header(8, 8, dxgi=dxgi) + os.urandom(4 * block), dxgi)
    made["dx10-99-cube.dds"] = (header(4, 4, dxgi=99, cube=True) + os.urandom(6 * 16), 99)
    for code, dxgi in ((b"BC4U", 80), (b"BC4S", 81), (b"BC5U", 83), (b"BC5S", 84)):
        block = 8 if dxgi < 83 else 16
        made[f"code-{code.decode()}.dds"] = (header(4, 4, fourcc=code) + os.urandom(block), dxgi)
    made["rgba-masks.dds"] = (header(4, 4, rgb_masks=LEGACY_MASKS[28]) + os.urandom(64), 28)
    return made


def ddsinfo(path):
    return subprocess.run(["nvddsinfo", path], check=True, capture_output=True, text=True).stdout


def field(info, name):
    found = re.search(rf"^\s*{name}: (.*)$", info, re.MULTILINE)
    return found.group(1).strip() if found else None


def check_header(path, source, dxgi, failures):
    """nvddsinfo reads the stored format and the shape the packed file had."""
    info, original = ddsinfo(path), ddsinfo(source)
    for name in ("Width", "Height"):
        if field(info, name) != field(original, name):
            failures.append(f"{path}: {name} {field(info, name)}, packed {field(original, name)}")
    mips = max(int(field(original, "Mipmap count")), 1)
    if int(field(info, "Mipmap count")) != mips:
        failures.append(f"{path}: mip map count {field(info, 'Mipmap count')}, expected {mips}")
    if ("DDSCAPS2_CUBEMAP_ALL_FACES" in info) != ("DDSCAPS2_CUBEMAP_ALL_FACES" in original):
        failures.append(f"{path}: cube map faces differ from the packed file")
    if dxgi in LEGACY_CODES:
        stated = field(info, "FourCC") == f"'{LEGACY_CODES[dxgi]}'"
    elif dxgi in LEGACY_MASKS:
        masks = tuple(int(field(info, f"{c} mask"), 16) for c in ("Red", "Green", "Blue", "Alpha"))
        stated = "DDPF_RGB" in info and "DX10 Header" not in info and masks == LEGACY_MASKS[dxgi]
    else:
        stated = (field(info, "DXGI Format") or "").startswith(f"{dxgi} ")
    if not stated:
        failures.append(f"{path}: nvddsinfo does not read format {dxgi}:\n{info}")


def decoded(path):
    try:
        with Image.open(path) as image:
            return image.mode, image.size, image.tobytes()
    except (NotImplementedError, OSError, KeyError):
        return None


def main():
    failures, passed = [], 0
    with tempfile.TemporaryDirectory() as scratch:
        packed = os.path.join(scratch, "in", "textures")
        os.makedirs(packed)
        expected = {}
        for name, dxgi in WRITTEN.items():
            shutil.copy(os.path.join(FIXTURES, name), packed)
            expected[name] = dxgi
        for name, (data, dxgi) in made_inputs().items():
            with open(os.path.join(packed, name), "wb") as out:
                out.write(data)
            expected[name] = dxgi
        archive, again = os.path.join(scratch, "a.ba2"), os.path.join(scratch, "b.ba2")
        out = os.path.join(scratch, "out")
        subprocess.run([VESK, "pack", os.path.join(scratch, "in"), archive, "--format", "fo4dds"],
                       check=True)
        subprocess.run([VESK, "extract", archive, out], check=True)
        for name, dxgi in sorted(expected.items()):
            source, back = os.path.join(packed, name), os.path.join(out, "textures", name)
            failed_before = len(failures)
            check_header(back, source, dxgi, failures)
            before, after = decoded(source), decoded(back)
            if after is None and dxgi in PILLOW_READS_NO_EXTENDED:
                before = None
            if before is not None and before != after:
                failures.append(f"{back}: Pillow decodes other pixels than from {name}")
            passed += len(failures) == failed_before
        subprocess.run([VESK, "pack", out, again, "--format", "fo4dds"], check=True)
        if filecmp.cmp(archive, again, shallow=False):
            passed += 1
        else:
            failures.append("packing the extracted textures again gives another archive")
    for failure in failures:
        print("FAILED:", failure)
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
