"""Correctly rounded readings of decimal texts, computed with exact fractions.

Each line of standard input is a decimal text, or "binary K E D": the exact
decimal text of K * 2**E, moved by D units of its 30th significant digit
(D = 0: the value itself). For each line one line is written:

    <text> <extended> <double>

<extended> is the x86 80-bit extended value the text rounds to (nearest,
ties to even), written "M:Q" for M * 2**Q with the sign on M, or "none" when
it rounds beyond the largest finite value; <double> is Python's correctly
rounded float as float.hex(), or "none" when it overflows.
"""

import sys
from fractions import Fraction

# Texts and expansions of thousands of digits are the point here.
sys.set_int_max_str_digits(0)

EXTENDED_MIN_QUANTUM = -16445  # the least subnormal is 2**-16445
EXTENDED_BITS = 64
EXTENDED_LIMIT = 16384  # values from 2**16384 on are beyond the range


def exact_text(value):
    """The decimal text of a fraction whose denominator has no prime but 2 and 5."""
    sign = "-" if value < 0 else ""
    value = abs(value)
    scale = 0
    while value.denominator != 1:
        value *= 10
        scale += 1
    return f"{sign}{value.numerator}e-{scale}" if scale else f"{sign}{value.numerator}"


def decimal_exponent(value):
    """n with 10**n <= value < 10**(n + 1), for value > 0."""
    n = len(str(value.numerator)) - len(str(value.denominator))
    while Fraction(10) ** n > value:
        n -= 1
    while Fraction(10) ** (n + 1) <= value:
        n += 1
    return n


def binary_text(k, e, d):
    value = Fraction(k) * Fraction(2) ** e
    if d:
        value += d * Fraction(10) ** (decimal_exponent(value) - 29)
    return exact_text(value)


def extended(value):
    if value == 0:
        return "0:0"
    magnitude = abs(value)
    e = magnitude.numerator.bit_length() - magnitude.denominator.bit_length()
    if Fraction(2) ** e > magnitude:
        e -= 1
    q = max(e - (EXTENDED_BITS - 1), EXTENDED_MIN_QUANTUM)
    m = round(magnitude / Fraction(2) ** q)  # ties to even
    if m == 2**EXTENDED_BITS:
        m //= 2
        q += 1
    if m and q + m.bit_length() > EXTENDED_LIMIT:
        return "none"
    return f"{'-' if value < 0 else ''}{m}:{q}"


def double(value):
    try:
        return float(value).hex()
    except OverflowError:
        return "none"


for line in sys.stdin:
    fields = line.split()
    if not fields:
        continue
    if fields[0] == "binary":
        text = binary_text(int(fields[1]), int(fields[2]), int(fields[3]))
    else:
        text = fields[0]
    value = Fraction(text)
    print(text, extended(value), double(value))
