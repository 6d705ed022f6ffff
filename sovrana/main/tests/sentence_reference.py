#!/usr/bin/python3
"""Reads a receiver capture with pynmea2, the independent reference.

The lines that are not '#' header comments (nor empty) are numbered from 0;
for each line that pynmea2 parses (checksums not checked, as Sovrana sets
its receivers), one tab-separated line is written for the values the main
window takes from it:

    <line number> depth <metres>       a DBT sentence's depth in metres
    <line number> heading <degrees>    an HDT sentence's true heading
    <line number> quality <integer>    a GGA sentence's fix quality

A field that is empty is left out.
"""
import sys

import pynmea2


def main(path):
    with open(path, 'rb') as f:
        text = f.read().decode('latin-1')
    number = 0
    for line in text.split('\n'):
        line = line.rstrip('\r').strip()
        if not line or line.startswith('#'):
            continue
        try:
            sentence = pynmea2.parse(line, check=False)
        except pynmea2.ParseError:
            sentence = None
        if sentence is not None:
            kind = sentence.sentence_type
            if kind == 'DBT' and sentence.depth_meters not in (None, ''):
                print('%d\tdepth\t%r' % (number, float(sentence.depth_meters)))
            elif kind == 'HDT' and sentence.heading not in (None, ''):
                print('%d\theading\t%r' % (number, float(sentence.heading)))
            elif kind == 'GGA' and sentence.gps_qual not in (None, ''):
                print('%d\tquality\t%d' % (number, int(sentence.gps_qual)))
        number += 1


if __name__ == '__main__':
    main(sys.argv[1])
