"""Decodes GIF and PNG files with Pillow.

Usage: decode_image.py IMAGE RGB_OUT [IMAGE RGB_OUT ...]
For each image, writes its pixels, top row first, as red-green-blue bytes
to its RGB_OUT, and prints a line "width height mode n" followed by n lines
"key=value", one for each text of the image (PNG tEXt chunks).
"""
import sys

from PIL import Image

arguments = sys.argv[1:]
for path, rgb_path in zip(arguments[0::2], arguments[1::2]):
    with Image.open(path) as image:
        image.load()
        texts = getattr(image, "text", {})
        print(image.width, image.height, image.mode, len(texts))
        for key, value in texts.items():
            print("%s=%s" % (key, value))
        with open(rgb_path, "wb") as out:
            out.write(image.convert("RGB").tobytes())
