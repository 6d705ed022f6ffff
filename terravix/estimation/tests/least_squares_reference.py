"""Independent least-squares reference for the estimation tests.

Reads one point per line on standard input: source x, y and target X, Y
(plane modes) or local x, y, z and WGS-84 X, Y, Z (helmert). Prints the
parameters on the first line and one residual line per point (computed minus
observed), every number with 17 significant digits.

Modes: affine (A0 A1 A2 B0 B1 B2), similarity (X0 Y0 a b), helmert (the
two-pass linearised solve with zero approximate rotations; prints k rx ry rz
tx ty tz, then degrees of freedom and s0^2, then per point the residuals and
the standard deviations of the adjusted coordinates).
"""
import sys
from fractions import Fraction

import numpy as np


def centred(columns):
    """Centroid and coordinates reduced to it, the reduction done exactly on
    the decimal texts so that double rounding of large coordinates does not
    enter the reference."""
    n = len(columns[0])
    centres = [sum(c, Fraction(0)) / n for c in columns]
    reduced = np.array([[float(v - m) for v, m in zip(row, centres)]
                        for row in zip(*columns)])
    return np.array([float(m) for m in centres]), reduced


def plane(mode, data):
    sc, s = centred(data[0:2])
    tc, t = centred(data[2:4])
    rows, obs = [], []
    for (x, y), (X, Y) in zip(s, t):
        if mode == "affine":
            rows += [[1, x, y, 0, 0, 0], [0, 0, 0, 1, x, y]]
        else:
            rows += [[1, 0, x, y], [0, 1, y, -x]]
        obs += [X, Y]
    A, l = np.array(rows), np.array(obs)
    p = np.linalg.lstsq(A, l, rcond=None)[0]
    v = A @ p - l
    if mode == "affine":
        a0 = tc[0] + p[0] - p[1] * sc[0] - p[2] * sc[1]
        b0 = tc[1] + p[3] - p[4] * sc[0] - p[5] * sc[1]
        params = [a0, p[1], p[2], b0, p[4], p[5]]
    else:
        a, b = p[2], p[3]
        x0 = tc[0] + p[0] - a * sc[0] - b * sc[1]
        y0 = tc[1] + p[1] + b * sc[0] - a * sc[1]
        params = [x0, y0, a, b]
    print(" ".join("%.17g" % q for q in params))
    for i in range(len(s)):
        print("%.17g %.17g" % (v[2 * i], v[2 * i + 1]))


def helmert(data):
    lc, p = centred(data[0:3])
    wc, w = centred(data[3:6])
    l = w.reshape(-1)

    def design(s):
        rows = []
        for x, y, z in p:
            rows += [[x, 0, -s * z, s * y, 1, 0, 0],
                     [y, s * z, 0, -s * x, 0, 1, 0],
                     [z, -s * y, s * x, 0, 0, 0, 1]]
        return np.array(rows)

    k1 = np.linalg.lstsq(design(1.0), l, rcond=None)[0][0]
    A = design(k1)
    x = np.linalg.lstsq(A, l, rcond=None)[0]
    v = A @ x - l
    dof = 3 * len(p) - 7
    s02 = v @ v / dof
    q = np.einsum("ij,ji->i", A, np.linalg.pinv(A))  # diagonal of the hat matrix
    k, r = x[0], x[1:4]
    skew = np.array([[-lc[2] * r[1] + lc[1] * r[2]],
                     [lc[2] * r[0] - lc[0] * r[2]],
                     [-lc[1] * r[0] + lc[0] * r[1]]]).reshape(-1)
    t = wc + x[4:7] - k * lc - k1 * skew
    print(" ".join("%.17g" % q_ for q_ in [k, *r, *t]))
    print("%d %.17g" % (dof, s02))
    for i in range(len(p)):
        sig = np.sqrt(s02 * q[3 * i:3 * i + 3])
        print(" ".join("%.17g" % q_ for q_ in [*v[3 * i:3 * i + 3], *sig]))


def main():
    mode = sys.argv[1]
    rows = [line.split() for line in sys.stdin if line.strip()]
    data = [[Fraction(row[c]) for row in rows] for c in range(len(rows[0]))]
    if mode == "helmert":
        helmert(data)
    else:
        plane(mode, data)


main()
