"""Writes 8-bit RGB PNG files: the beds' tools need no imaging library."""
import struct, zlib


def _chunk(kind, payload):
    return (struct.pack(">I", len(payload)) + kind + payload
            + struct.pack(">I", zlib.crc32(kind + payload)))


def write_rgb(out, width, height, rows, level=6):
    """rows: one bytes object a row, each a filter byte (0) and then R G B for each pixel."""
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n"
                + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + _chunk(b"IDAT", zlib.compress(b"".join(rows), level)) + _chunk(b"IEND", b""))
