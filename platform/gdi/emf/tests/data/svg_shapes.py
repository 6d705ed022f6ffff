"""Lists the shapes of an SVG file, as a metafile converter wrote it.

Output: one line per drawn element, "kind left top right bottom fill stroke",
in the picture's own coordinates (every enclosing translate applied); fill
and stroke are the colours as written, or "none". Paths give the box of
their points (the end points of arcs included, their bulge not).
"""
import re
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def translate_of(element):
    m = re.search(r"translate\(\s*([-\d.]+)[ ,]+([-\d.]+)\s*\)", element.get("transform", ""))
    return (float(m.group(1)), float(m.group(2))) if m else (0.0, 0.0)


def path_points(d):
    tokens = re.findall(r"[A-Za-z]|[-+]?\d*\.?\d+(?:[eE][-+]?\d+)?", d)
    points, command, numbers = [], None, []

    def flush():
        if command in ("M", "L"):
            points.extend(zip(numbers[0::2], numbers[1::2]))
        elif command == "A":
            for i in range(0, len(numbers) - 6, 7):
                points.append((numbers[i + 5], numbers[i + 6]))

    for t in tokens:
        if t.isalpha():
            flush()
            command, numbers = t, []
        else:
            numbers.append(float(t))
    flush()
    return points


def walk(element, dx, dy, out):
    tx, ty = translate_of(element)
    dx, dy = dx + tx, dy + ty
    tag = element.tag.replace(SVG, "")
    box = None
    if tag in ("rect", "image"):
        x, y = float(element.get("x", 0)), float(element.get("y", 0))
        box = (x, y, x + float(element.get("width")), y + float(element.get("height")))
    elif tag == "ellipse":
        cx, cy = float(element.get("cx")), float(element.get("cy"))
        rx, ry = float(element.get("rx")), float(element.get("ry"))
        box = (cx - rx, cy - ry, cx + rx, cy + ry)
    elif tag == "path":
        points = path_points(element.get("d", ""))
        if points:
            xs, ys = [p[0] for p in points], [p[1] for p in points]
            box = (min(xs), min(ys), max(xs), max(ys))
    elif tag == "text":
        x, y = float(element.get("x")), float(element.get("y"))
        box = (x, y, x, y)
    if box is not None:
        print(tag, box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy,
              element.get("fill", "none"), element.get("stroke", "none"))
    for child in element:
        walk(child, dx, dy, out)


walk(ET.parse(sys.argv[1]).getroot(), 0.0, 0.0, None)
