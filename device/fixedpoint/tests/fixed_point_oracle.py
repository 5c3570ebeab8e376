"""Recomputes every row that FixedPointTable prints under vmrun from the rules of 16.16
FixedPoint in exact Python integers (numpy only for the array of sine entries), and
fails on the first row that differs. Usage: fixed_point_oracle.py VMRUN CLASSES."""
import math
import subprocess
import sys

import numpy as np

ONE = 65536
HALF_PI = 102943
INT_MAX, INT_MIN = 0x7FFFFFFF, -0x80000000

# Entry i: sin(i degrees) x 65536 in double precision, truncated toward zero.
SINE = np.array([math.sin(i * math.pi / 180) for i in range(180)], dtype=np.float64) * 65536.0
SINE = np.trunc(SINE).astype(np.int64)
TELLING = {0: 0, 1: 1143, 2: 2287, 3: 3429, 4: 4571, 30: 32767, 45: 46340, 89: 65526, 90: 65536, 179: 1143}


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def clamp(v):
    if v > INT_MAX:
        return INT_MAX, True
    if v < INT_MIN:
        return INT_MIN, True
    return v, False


def degree(angle):
    d = int(math.fmod(trunc_div(angle, 1143), 360))
    return d + 360 if d < 0 else d


def sin_deg(d):
    return int(SINE[d]) if d < 180 else -int(SINE[d - 180])


def isqrt_fixed(x):
    return math.isqrt(x * ONE) if x > 0 else 0


def atan_within(x):
    v = 0
    for n in range(24, 0, -1):
        v = trunc_div((n * x) ** 2, (2 * n + 1) * ONE + v)
    return trunc_div(x * ONE, ONE + v)


def atan(x):
    if -ONE <= x <= ONE:
        return atan_within(x)
    r = atan_within(trunc_div(1 << 32, x))
    return HALF_PI - r if x > 0 else -r - HALF_PI


def asin(x):
    w = isqrt_fixed(((1 << 32) - x * x) // ONE)
    if w == 0:
        return -HALF_PI if x < 0 else HALF_PI
    return atan(trunc_div(x * ONE, w))


class Arith(Exception):
    pass


def expected(op, value, a):
    """(value, infinite): a boolean-less operation reports false (the Java side clears it)."""
    plain = lambda v: (v, False)
    if op == "add":
        return clamp(value + a)
    if op == "subtract":
        return clamp(value - a)
    if op == "multiply":
        return clamp((value * a) >> 16)
    if op == "divide":
        if a == 0:
            raise Arith
        return clamp(trunc_div(value * ONE, a))
    if op == "sin":
        return plain(sin_deg(degree(a)))
    if op == "cos":
        return plain(sin_deg((degree(a) + 90) % 360))
    if op == "tan":
        d = degree(a)
        c = sin_deg((d + 90) % 360)
        return (INT_MAX, True) if c == 0 else clamp(trunc_div(sin_deg(d) * ONE, c))
    if op in ("asin", "acos"):
        if a > ONE or a < -ONE:
            raise Arith
        return plain(asin(a) if op == "asin" else HALF_PI - asin(a))
    if op == "atan":
        return plain(atan(a))
    if op == "sqrt":
        if value < 0:
            raise Arith
        return plain(isqrt_fixed(value))
    if op == "inverse":
        if value == 0:
            raise Arith
        return clamp(trunc_div(1 << 32, value))
    if op == "pow":
        return clamp((value * value) >> 16)
    raise ValueError(op)


def main():
    for d, entry in TELLING.items():
        assert SINE[d] == entry, (d, SINE[d], entry)
    vmrun, classes = sys.argv[1], sys.argv[2]
    run = subprocess.run([vmrun, "-classpath", classes, "FixedPointTable"], capture_output=True, text=True,
                         timeout=240)
    if run.returncode != 0:
        sys.exit("vmrun exited with %d:\n%s%s" % (run.returncode, run.stdout[-2000:], run.stderr[-2000:]))
    rows = run.stdout.splitlines()
    seen = set()
    for line in rows:
        left, right = line.split(" -> ")
        op, value, a = left.split()
        value, a = int(value), int(a)
        try:
            v, inf = expected(op, value, a)
            want = "%d %s" % (v, "true" if inf else "false")
        except Arith:
            want = "ArithmeticException"
        if right != want:
            sys.exit("row differs: %s (expected %s)" % (line, want))
        seen.add(op)
    if len(rows) < 13 * 37 * 37 or len(seen) != 13:
        sys.exit("too few rows: %d, operations %s" % (len(rows), sorted(seen)))
    print("%d rows agree" % len(rows))


main()
