#!/usr/bin/python3
"""The sound-velocity stages of a cast file, computed with numpy as the
independent reference of Sovrana's window.

Usage: svp_reference.py <cast file> <max depth>

The cast lines are read as the default cast format "%*23s %lf,%lf" reads
them, sound velocity first: a word of up to 23 non-blank characters, white
space, the velocity, a comma, the depth. Lines without both numbers are
skipped, and so are velocities outside 1350 to 1600 m/s (as when the
operator answers OK to the range warning).

Writes the three computed stages, each followed by a line "--":
  extracted: "<depth, no decimals>,<velocity, three decimals>"
  averaged:  one row per whole metre 0 .. max depth, "d,mean,count"; a metre
             with one sample keeps its extracted text with ",1"; with more,
             the running mean is updated sample by sample from the mean as
             printed in the row (two decimals), as the row is rewritten after
             every sample; rows below the deepest sample repeat its mean with
             the count 0; a metre without samples is an empty row.
  profile:   the mean of the per-metre means of rows 0 .. j, two decimals
             (a cumulative sum over a running count: not the window's
             recurrence).
Texts are fixed-point with halves rounded away from zero, from the exact
value of the binary number.
"""
import re
import sys
from decimal import ROUND_HALF_UP, Decimal

import numpy as np

NUMBER = r'[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?'
CAST_LINE = re.compile(r'\s*\S{1,23}\s*(' + NUMBER + r'),\s*(' + NUMBER + r')')


def fixed(value, decimals):
    text = str(Decimal(float(value)).quantize(Decimal(1).scaleb(-decimals),
                                              rounding=ROUND_HALF_UP))
    return text.lstrip('-') if Decimal(text) == 0 else text


def extract(lines):
    kept = []
    for line in lines:
        match = CAST_LINE.match(line)
        if match is None:
            continue
        velocity, depth = float(match.group(1)), float(match.group(2))
        if 1350 <= velocity <= 1600:
            kept.append(fixed(depth, 0) + ',' + fixed(velocity, 3))
    return kept


def average(extracted, max_depth):
    depths = np.array([int(line.split(',')[0]) for line in extracted], dtype=np.int64)
    velocities = np.array([float(line.split(',')[1]) for line in extracted])
    rows = [''] * (max_depth + 1)
    for d in np.unique(depths[(depths >= 0) & (depths <= max_depth)]):
        at = np.flatnonzero(depths == d)
        if at.size == 1:
            rows[d] = extracted[at[0]] + ',1'
            continue
        mean = velocities[at[0]]
        for n, v in enumerate(velocities[at[1:]], start=1):
            mean = float(fixed((n * mean + v) / (n + 1), 2))
        rows[d] = '%d,%s,%d' % (d, fixed(mean, 2), at.size)
    deepest = int(depths.max()) if depths.size else -1
    if 0 <= deepest < max_depth:
        last = float(rows[deepest].split(',')[1])
        for k in range(deepest + 1, max_depth + 1):
            rows[k] = '%d,%s,0' % (k, fixed(last, 2))
    return rows


def profile(averaged):
    means = np.array([float(row.split(',')[1]) for row in averaged])
    column = np.cumsum(means) / np.arange(1, means.size + 1)
    return [fixed(m, 2) for m in column]


def main(path, max_depth):
    with open(path, encoding='latin-1') as f:
        lines = f.read().splitlines()
    extracted = extract(lines)
    averaged = average(extracted, max_depth)
    if any(row == '' for row in averaged):
        sys.exit('the cast leaves a metre without samples: give one without gaps')
    for stage in (extracted, averaged, profile(averaged)):
        for line in stage:
            print(line)
        print('--')


if __name__ == '__main__':
    main(sys.argv[1], int(sys.argv[2]))
