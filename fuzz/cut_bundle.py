#!/usr/bin/env python3
"""Writes a small bundle holding some entries of a built one, for the fuzz seed corpus.

    fuzz/cut_bundle.py <built.quelt3d> <out.quelt3d> <entry name>...
    fuzz/cut_bundle.py <built.quelt3d> --list

The layout is the one engine/assets/BundleFormat.h describes; checksums are CRC-32 as zlib has it.
"""
import struct
import sys
import zlib


def read(path):
    b = open(path, "rb").read()
    magic, version, flags, count, toc_size, toc_crc, data_size, head_crc = struct.unpack_from("<4sHHIIIQI", b, 0)
    assert magic == b"QLT3" and version == 1, path
    data_at = 32 + toc_size
    entries, at = [], 32
    for _ in range(count):
        (n,) = struct.unpack_from("<H", b, at)
        name = b[at + 2:at + 2 + n].decode()
        kind, offset, size, crc = struct.unpack_from("<BQQI", b, at + 2 + n)
        entries.append((name, kind, b[data_at + offset:data_at + offset + size]))
        at += 2 + n + 21
    return entries


def write(path, entries):
    toc, data = b"", b""
    for name, kind, blob in entries:
        raw = name.encode()
        toc += struct.pack("<H", len(raw)) + raw + struct.pack("<BQQI", kind, len(data), len(blob), zlib.crc32(blob))
        data += blob
    head = struct.pack("<4sHHIIIQ", b"QLT3", 1, 0, len(entries), len(toc), zlib.crc32(toc), len(data))
    open(path, "wb").write(head + struct.pack("<I", zlib.crc32(head)) + toc + data)


def main():
    entries = read(sys.argv[1])
    if sys.argv[2] == "--list":
        for name, kind, blob in sorted(entries, key=lambda e: len(e[2])):
            print(f"{len(blob):8d}  type {kind}  {name}")
        return
    wanted = sys.argv[3:]
    by_name = {e[0]: e for e in entries}
    missing = [w for w in wanted if w not in by_name]
    if missing:
        sys.exit(f"not in {sys.argv[1]}: {', '.join(missing)}")
    write(sys.argv[2], [by_name[w] for w in wanted])


if __name__ == "__main__":
    main()
