#!/usr/bin/env python3
"""Writes resources/Sky.png: the sky behind the arrangement, 3000 x 607 RGBA pixels, a vertical
gradient from dark navy at the top through mid blue to a pale grey-blue at the bottom.
Run it again only to change the picture; the build embeds the PNG as it is."""

import pathlib
import struct
import zlib

WIDTH, HEIGHT = 3000, 607

# (position from top 0..1, red, green, blue)
STOPS = [
    (0.00, 0x0B, 0x15, 0x2E),
    (0.55, 0x2F, 0x5B, 0x95),
    (1.00, 0xC4, 0xD1, 0xDE),
]


def colour_at(t):
    for (t0, *c0), (t1, *c1) in zip(STOPS, STOPS[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            # Smoothstep between stops, so the bands meet without a visible crease.
            f = f * f * (3 - 2 * f)
            return [round(a + (b - a) * f) for a, b in zip(c0, c1)]
    return list(STOPS[-1][1:])


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = bytearray()
    for y in range(HEIGHT):
        r, g, b = colour_at(y / (HEIGHT - 1))
        rows += b"\x00" + bytes([r, g, b, 0xFF]) * WIDTH

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")

    target = pathlib.Path(__file__).resolve().parent.parent / "resources" / "Sky.png"
    target.write_bytes(png)


if __name__ == "__main__":
    main()
