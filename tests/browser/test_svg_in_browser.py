"""The SVG drawings as a browser shows them: headless Chromium renders the
fixtures of svg_fixtures to PNG, and chosen pixels are read back inside the
outline, in its hole, on the arcs and outside. Skipped, with a message, where
no Chromium is found (QJT_CHROMIUM, or chromium on PATH)."""

import os
import re
import shutil
import struct
import subprocess
import tempfile
import zlib

import pytest

WHITE = (255, 255, 255)
# A filled geometry's colour at 35 % over white, and a path's stroke.
PLAIN_FILL = (177, 199, 225)
ADDED_FILL = (182, 210, 183)
MODIFIED_FILL = (249, 204, 166)
PLAIN_STROKE = (31, 95, 168)


def find_chromium():
    named = os.environ.get("QJT_CHROMIUM")
    if named:
        return shutil.which(named)
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    return None


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


class Picture:
    """A fixture rendered to PNG, with the mapping of model coordinates to
    pixels read from the SVG's transform; "origin" is the drawing's lower left
    corner in the model, which the fixtures are made to know."""

    def __init__(self, chromium, svg_path, origin, work):
        with open(svg_path) as f:
            svg = f.read()
        self.width = int(re.search(r'<svg [^>]*width="([0-9.]+)"', svg).group(1))
        self.height = int(re.search(r'<svg [^>]*height="([0-9.]+)"', svg).group(1))
        tx, ty, s = re.search(r'translate\(([-0-9.e]+) ([-0-9.e]+)\) scale\(([-0-9.e]+) ', svg).groups()
        self.tx, self.ty, self.scale = float(tx), float(ty), float(s)
        self.origin = origin
        png = os.path.join(work, os.path.basename(svg_path) + ".png")
        command = [chromium, "--headless", "--disable-gpu", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--hide-scrollbars", "--force-device-scale-factor=1",
                   "--user-data-dir=" + os.path.join(work, "profile"),
                   "--window-size=%d,%d" % (self.width, self.height),
                   "--screenshot=" + png, "file://" + svg_path]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            command.insert(1, "--no-sandbox")  # Chromium will not start as root without it
        subprocess.run(command, check=True, capture_output=True, timeout=120)
        self.pixels = read_png(png)
        # Kept beside the fixtures for a person to look at.
        self.png = png

    def at(self, x, y):
        px = self.tx + self.scale * (x - self.origin[0])
        py = self.ty - self.scale * (y - self.origin[1])
        return self.pixels[int(py)][int(px)]


def near(found, wanted, slack=14):
    return all(abs(a - b) <= slack for a, b in zip(found, wanted))


@pytest.fixture(scope="module")
def pictures():
    chromium = find_chromium()
    if chromium is None:
        pytest.skip("no Chromium found (install Debian's chromium or set QJT_CHROMIUM): "
                    "the SVG drawings were not rendered")
    work = os.environ.get("QJT_BROWSER_OUT") or tempfile.mkdtemp(prefix="qjt_browser_")
    os.makedirs(work, exist_ok=True)
    subprocess.run([os.environ["QJT_SVG_FIXTURES"], work], check=True)
    return {
        "outline": Picture(chromium, os.path.join(work, "outline.svg"), (0, 0), work),
        "arcs": Picture(chromium, os.path.join(work, "arcs.svg"), (-10, -110), work),
        "message": Picture(chromium, os.path.join(work, "message.svg"), (0, 0), work),
    }


def test_a_filled_outline_is_filled_but_for_its_hole_and_bulges_along_its_arc(pictures):
    p = pictures["outline"]
    assert near(p.at(100, 250), PLAIN_FILL), p.at(100, 250)
    assert near(p.at(800, 450), PLAIN_FILL), p.at(800, 450)
    assert near(p.at(400, 250), WHITE), p.at(400, 250)  # the hole
    # Beyond the chord x = 1000 but inside the half circle: drawn as an arc.
    assert near(p.at(1200, 250), PLAIN_FILL), p.at(1200, 250)
    assert near(p.at(1240, 20), WHITE), p.at(1240, 20)  # outside the circle
    assert near(p.pixels[2][2], WHITE)


def test_a_path_of_arcs_is_stroked_along_half_circles_below_the_chords(pictures):
    p = pictures["arcs"]
    for cx in (100, 300, 500):
        assert near(p.at(cx, -100), PLAIN_STROKE, 40), (cx, p.at(cx, -100))
        assert near(p.at(cx, -50), WHITE), (cx, p.at(cx, -50))  # a path is not filled
    # y points up: the arcs' lowest points are the drawing's bottom.
    assert p.ty - p.scale * (-100 - p.origin[1]) > p.height / 2


def test_a_message_draws_each_object_in_the_style_of_its_change(pictures):
    p = pictures["message"]
    assert near(p.at(50, 50), ADDED_FILL), p.at(50, 50)
    assert near(p.at(250, 50), MODIFIED_FILL), p.at(250, 50)
    assert near(p.at(150, 50), WHITE), p.at(150, 50)
