"""Shows part of a BMP file as a view would, with Pillow.

Arguments: the file, the source box (left top right bottom), the
destination size (width height), the mirror flags (x y, 0 or 1) and the
visible box inside the destination (left top right bottom, counted from the
destination's top-left corner). The source box is cut to the picture and
stretched over the destination by nearest neighbour, mirrored as asked.

Output: one line per visible row, top row first, of six-digit hexadecimal
RGB values separated by blanks.
"""
import sys

from PIL import Image

path = sys.argv[1]
left, top, right, bottom, width, height, mirror_x, mirror_y, vl, vt, vr, vb = (
    int(v) for v in sys.argv[2:14])
with Image.open(path) as image:
    image.load()
    rgb = image.convert("RGB")
    box = (max(left, 0), max(top, 0), min(right, rgb.width), min(bottom, rgb.height))
    view = rgb.resize((width, height), Image.Resampling.NEAREST, box=box)
    if mirror_x:
        view = view.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    if mirror_y:
        view = view.transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    for y in range(vt, vb):
        print(" ".join("%02x%02x%02x" % view.getpixel((x, y)) for x in range(vl, vr)))
