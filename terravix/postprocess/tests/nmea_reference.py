"""What pynmea2 reads from the GGA, DPT and DBT sentences of a capture.

Prints one line per such sentence: its 0-based line number in the file
(lines split at LF, a CR before it dropped), the kind, then either the values
or "none" when pynmea2 cannot give all of them. GGA: latitude and longitude
in signed decimal degrees, fix quality, satellites, HDOP, altitude. DPT and
DBT: the depth in metres.
"""
import re
import sys

import pynmea2

SENTENCE = re.compile(r"^\$..(GGA|DPT|DBT),")


def number(value):
    if value is None or value == "":
        raise ValueError("empty")
    return float(value)


def gga(msg):
    if not msg.lat or not msg.lon or msg.lat_dir not in ("N", "S") or msg.lon_dir not in ("E", "W"):
        raise ValueError("no position")
    number(msg.timestamp and 1)  # the time field must be present
    return [repr(msg.latitude), repr(msg.longitude), str(int(msg.gps_qual)),
            str(int(msg.num_sats)), repr(number(msg.horizontal_dil)), repr(number(msg.altitude))]


def main():
    with open(sys.argv[1], "rb") as f:
        text = f.read().decode("latin-1")
    for index, line in enumerate(text.split("\n")):
        line = line[:-1] if line.endswith("\r") else line
        match = SENTENCE.match(line)
        if not match:
            continue
        kind = match.group(1)
        try:
            msg = pynmea2.parse(line, check=False)
            if kind == "GGA":
                values = gga(msg)
            elif kind == "DPT":
                values = [repr(number(msg.depth))]
            else:
                values = [repr(number(msg.depth_meters))]
        except Exception:
            values = ["none"]
        print(index, kind, " ".join(values))


main()
