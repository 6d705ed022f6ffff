"""Decodes a BMP file with Pillow and prints what it found.

Output: one line "width height compression mode", then one line per pixel
row, top row first, of six-digit hexadecimal RGB values separated by blanks.
"""
import sys

from PIL import Image

with Image.open(sys.argv[1]) as image:
    image.load()
    print(image.width, image.height, image.info.get("compression", -1), image.mode)
    rgb = image.convert("RGB")
    for y in range(rgb.height):
        print(" ".join("%02x%02x%02x" % rgb.getpixel((x, y)) for x in range(rgb.width)))
