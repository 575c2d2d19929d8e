"""PNG pictures decoded with the standard library, and the coarse measures the browser tests
compare them by: how much is drawn, and the layout as a grid of mean colours."""

import struct
import zlib


class Picture:
    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, three a pixel, rows from the top

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]


def decode_png(data):
    """8-bit greyscale, RGB or RGBA, not interlaced: what Chromium and the game write."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    idat = []
    width = height = channels = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace:
                raise ValueError("only 8-bit, non-interlaced PNGs")
            channels = {0: 1, 2: 3, 6: 4, 4: 2}.get(colour)
            if channels is None:
                raise ValueError(f"PNG colour type {colour} is not read here")
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    out = bytearray(width * height * 3)
    prev = bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        row = y * width * 3
        if channels >= 3:
            for x in range(width):
                out[row + x * 3:row + x * 3 + 3] = line[x * channels:x * channels + 3]
        else:
            for x in range(width):
                g = line[x * channels]
                out[row + x * 3:row + x * 3 + 3] = bytes((g, g, g))
        prev = line
    return Picture(width, height, bytes(out))


def grid(pic, cols=9, rows=16):
    """The picture's mean colour in each cell of a cols x rows grid, rows from the top."""
    cells = []
    for r in range(rows):
        y0, y1 = r * pic.height // rows, (r + 1) * pic.height // rows
        for c in range(cols):
            x0, x1 = c * pic.width // cols, (c + 1) * pic.width // cols
            sums = [0, 0, 0]
            n = 0
            for y in range(y0, y1, 2):
                i0 = (y * pic.width + x0) * 3
                for i in range(i0, i0 + (x1 - x0) * 3, 6):
                    sums[0] += pic.rgb[i]
                    sums[1] += pic.rgb[i + 1]
                    sums[2] += pic.rgb[i + 2]
                    n += 1
            cells.append(tuple(s / max(n, 1) for s in sums))
    return cells


def distinct_colours(pic, step=4):
    """How many distinct colours (to 4 bits a channel) a sampled picture shows: 1 when blank."""
    seen = set()
    for y in range(0, pic.height, step):
        for x in range(0, pic.width, step):
            r, g, b = pic.at(x, y)
            seen.add((r >> 4, g >> 4, b >> 4))
    return len(seen)


def layout_difference(a, b, cols=9, rows=16, tolerance=40):
    """Share of grid cells whose mean colours differ by more than `tolerance` (summed over RGB)."""
    ga, gb = grid(a, cols, rows), grid(b, cols, rows)
    off = sum(1 for p, q in zip(ga, gb) if sum(abs(x - y) for x, y in zip(p, q)) > tolerance)
    return off / len(ga)
