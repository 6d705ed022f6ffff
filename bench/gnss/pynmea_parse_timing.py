#!/usr/bin/python3
"""Times pynmea2 on the same mixed log as the bench_gnss benchmark.

Run by hand on the machine of the benchmark, in the same session:
    /usr/bin/python3 bench/gnss/pynmea_parse_timing.py ../shared/testdata/nmea
It parses every line with its checksum checked (as the receiver enforces
checksums by default) and prints sentences per second and MB/s.
"""
import glob
import os
import sys
import time

import pynmea2


def mixed_log_lines(folder):
    lines = []
    for path in sorted(glob.glob(os.path.join(folder, '*.log'))):
        with open(path, 'rb') as f:
            for raw in f.read().decode('latin-1').split('\n'):
                line = raw.rstrip('\r\n')
                if line and not line.startswith('#'):
                    lines.append(line)
    return lines


def main(folder):
    lines = mixed_log_lines(folder)
    size = sum(len(line) + 2 for line in lines)
    best = None
    for _ in range(5):
        start = time.perf_counter()
        for line in lines:
            try:
                pynmea2.parse(line, check=True)
            except pynmea2.ParseError:
                pass
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print('sentences: %d, bytes: %d' % (len(lines), size))
    print('pynmea2: %.0f sentences/s, %.2f MB/s (best of 5)'
          % (len(lines) / best, size / best / 1e6))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else
         os.path.join(os.path.dirname(__file__), '..', '..', '..', 'shared', 'testdata', 'nmea'))
