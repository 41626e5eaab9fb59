#!/usr/bin/env python3
"""Draws the tool's icon, a USB dongle, at 16, 32 and 48 pixels into app/resources/sample.ico."""
import struct
import sys
from pathlib import Path

BODY = (0x2B, 0x4C, 0x8C, 255)     # blue plastic
EDGE = (0x16, 0x2A, 0x52, 255)
PLUG = (0xC8, 0xCC, 0xD2, 255)     # metal connector
PLUG_DARK = (0x70, 0x76, 0x80, 255)
LED = (0x4C, 0xE0, 0x60, 255)
CLEAR = (0, 0, 0, 0)


def pixel(size, x, y):
    """Colour at (x, y) with y downwards, for a dongle lying diagonally."""
    u, v = x / size, y / size
    # Rotate 45 degrees around the centre so the dongle lies diagonally.
    a = (u - 0.5 + v - 0.5) * 0.7071 + 0.5
    b = (u - 0.5 - (v - 0.5)) * 0.7071 + 0.5
    if 0.10 <= a <= 0.66 and 0.30 <= b <= 0.70:
        if a < 0.13 or a > 0.63 or b < 0.33 or b > 0.67:
            return EDGE
        if 0.18 <= a <= 0.26 and 0.45 <= b <= 0.55:
            return LED
        return BODY
    if 0.66 < a <= 0.92 and 0.38 <= b <= 0.62:
        if 0.74 <= a <= 0.86 and (0.43 <= b <= 0.47 or 0.53 <= b <= 0.57):
            return PLUG_DARK
        return PLUG
    return CLEAR


def image(size):
    rows = []
    for y in reversed(range(size)):  # bitmaps are stored bottom-up
        row = b"".join(struct.pack("BBBB", c[2], c[1], c[0], c[3])
                       for c in (pixel(size, x + 0.5, y + 0.5) for x in range(size)))
        rows.append(row)
    xor = b"".join(rows)
    and_row = ((size + 31) // 32) * 4
    mask = bytes(and_row * size)  # alpha decides; the AND mask stays clear
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def main():
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    target = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent / "app/resources/sample.ico")
    target.write_bytes(out)


main()
