#!/usr/bin/env python3
"""Checks the engine's numbers against numpy: Transform operations, node-to-node
transforms, keyframe interpolation (each kind, clamped and looping, wrapped valid
ranges) and two controllers blending one property. The expected values are worked out
here from the formulas, in double precision; the engine must agree to 1e-5."""
import random
import subprocess
import sys

import numpy as np

LINEAR, SLERP, SPLINE, SQUAD, STEP = 176, 177, 178, 179, 180
CONSTANT, LOOP = 192, 193
TOLERANCE = 1e-5


def f32(x):
    return float(np.float32(x))


def rnd(rng, lo, hi, digits=3):
    return f32(round(rng.uniform(lo, hi), digits))


def text(values):
    return " ".join(repr(v) for v in values)


# Rotation about an axis by Rodrigues' formula.
def rotation(angle, axis):
    k = np.array(axis, dtype=float)
    k /= np.linalg.norm(k)
    theta = np.radians(angle)
    cross = np.array([[0, -k[2], k[1]], [k[2], 0, -k[0]], [-k[1], k[0], 0]])
    r = np.eye(4)
    r[:3, :3] = np.cos(theta) * np.eye(3) + np.sin(theta) * cross + (1 - np.cos(theta)) * np.outer(k, k)
    return r


def quat_matrix(q):
    x, y, z, w = np.array(q, dtype=float) / np.linalg.norm(q)
    r = np.eye(4)
    r[:3, :3] = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                 [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                 [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    return r


def translation(t):
    m = np.eye(4)
    m[:3, 3] = t
    return m


def scaling(s):
    return np.diag([s[0], s[1], s[2], 1.0])


# ---- Transform operations -------------------------------------------------------------

def transform_case(rng):
    ops, m, vectors = [], np.eye(4), []
    for _ in range(rng.randint(2, 7)):
        kind = rng.choice("RQSLMIXV")
        if kind == "R":
            a = [rnd(rng, -180, 180)] + [rnd(rng, -1, 1) for _ in range(3)]
            if np.linalg.norm(a[1:]) < 0.1:
                continue
            m = m @ rotation(a[0], a[1:])
        elif kind == "Q":
            a = [rnd(rng, -1, 1) for _ in range(4)]
            if np.linalg.norm(a) < 0.1:
                continue
            m = m @ quat_matrix(a)
        elif kind == "S":
            a = [rnd(rng, 0.5, 2) * rng.choice([-1, 1]) for _ in range(3)]
            m = m @ scaling(a)
        elif kind == "L":
            a = [rnd(rng, -5, 5) for _ in range(3)]
            m = m @ translation(a)
        elif kind == "M":
            a = [rnd(rng, -2, 2) for _ in range(16)]
            other = np.array(a).reshape(4, 4)
            if abs(np.linalg.det(other)) < 0.5:
                continue
            m = m @ other
        elif kind == "I":
            a = []
            if abs(np.linalg.det(m)) < 1e-3:
                continue
            m = np.linalg.inv(m)
        elif kind == "X":
            a = []
            m = m.T
        else:
            a = [rnd(rng, -3, 3) for _ in range(3)] + [rng.choice([0.0, 1.0])]
            vectors.extend(m @ np.array(a))
        ops.append(kind + (" " + text(a) if a else ""))
    return "T " + " ".join(ops), list(m.flatten()) + vectors


# ---- node-to-node transforms -----------------------------------------------------------

def path_case(rng):
    n = rng.randint(3, 7)
    parents, locals_, fields = [], [], []
    for i in range(n):
        parent = -1 if i == 0 or rng.random() < 0.15 else rng.randrange(i)
        t = [rnd(rng, -5, 5) for _ in range(3)]
        angle = rnd(rng, -180, 180)
        axis = [rnd(rng, -1, 1) for _ in range(3)]
        if np.linalg.norm(axis) < 0.1:
            axis = [0.0, 0.0, 1.0]
        s = [rnd(rng, 0.5, 2) for _ in range(3)]
        parents.append(parent)
        locals_.append(translation(t) @ rotation(angle, axis) @ scaling(s))
        fields.append("%d %s" % (parent, text(t + [angle] + axis + s)))
    frm, to = rng.randrange(n), rng.randrange(n)

    def to_root(i):
        m = locals_[i]
        while parents[i] >= 0:
            i = parents[i]
            m = locals_[i] @ m
        return m, i

    a, root_a = to_root(frm)
    b, root_b = to_root(to)
    line = "P %d %s %d %d" % (n, " ".join(fields), frm, to)
    if root_a != root_b:
        return line, None
    return line, list((np.linalg.inv(b) @ a).flatten())


# ---- keyframe interpolation ------------------------------------------------------------

def q_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return np.array([aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                     aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz])


def q_conj(q):
    return np.array([-q[0], -q[1], -q[2], q[3]])


def q_log(q):
    v = np.linalg.norm(q[:3])
    if v < 1e-12:
        return np.zeros(4)
    return np.append(q[:3] / v * np.arctan2(v, q[3]), 0.0)


def q_exp(p):
    angle = np.linalg.norm(p[:3])
    if angle < 1e-12:
        return np.array([p[0], p[1], p[2], 1.0])
    return np.append(p[:3] * np.sin(angle) / angle, np.cos(angle))


def q_slerp(a, b, s):
    theta = np.arccos(np.clip(np.dot(a, b), -1, 1))
    if np.sin(theta) < 1e-9:
        return (1 - s) * a + s * b
    return (np.sin((1 - s) * theta) * a + np.sin(s * theta) * b) / np.sin(theta)


def sample(seq, t):
    interpolation, repeat, duration, first, last, comps, keys = seq
    n = len(keys)
    order = list(range(first, last + 1)) if first <= last else list(range(first, n)) + list(range(0, last + 1))
    times = [float(keys[i][0]) for i in order]
    values = [np.array(keys[i][1], dtype=float) for i in order]
    if interpolation in (SLERP, SQUAD):
        values = [v / np.linalg.norm(v) for v in values]
    m = len(order)
    if m == 1:
        return values[0]
    loop = repeat == LOOP

    def neighbours(j):
        # (previous index, its time, next index, its time) or None at a clamped end
        if j > 0:
            p, tp = j - 1, times[j - 1]
        elif loop:
            p, tp = m - 1, times[m - 1] - duration
        else:
            return None
        if j + 1 < m:
            nx, tn = j + 1, times[j + 1]
        elif loop:
            nx, tn = 0, times[0] + duration
        else:
            return None
        return p, tp, nx, tn

    def scales(j):
        p, tp, nx, tn = neighbours(j)
        before, after = times[j] - tp, tn - times[j]
        total = before + after
        return (2 * after / total, 2 * before / total) if total > 0 else (1.0, 1.0)

    if loop:
        t = t % duration
        if t < times[0] or t >= times[-1]:
            a, b, ta, tb = m - 1, 0, times[-1], times[0] + duration
            if t < times[0]:
                t += duration
        else:
            a = max(j for j in range(m - 1) if times[j] <= t)
            b, ta, tb = a + 1, times[a], times[a + 1]
    else:
        if t <= times[0]:
            return values[0]
        if t >= times[-1]:
            return values[-1]
        a = max(j for j in range(m - 1) if times[j] <= t)
        b, ta, tb = a + 1, times[a], times[a + 1]
    if interpolation == STEP:
        return values[a]
    if tb <= ta:
        return values[b]
    s = (t - ta) / (tb - ta)
    if interpolation == LINEAR:
        return values[a] + s * (values[b] - values[a])
    if interpolation == SLERP:
        return q_slerp(values[a], values[b], s)
    if interpolation == SPLINE:
        def tangent(j, outgoing):
            nb = neighbours(j)
            if nb is None:
                return np.zeros(comps)
            f_out, f_in = scales(j)
            return (f_out if outgoing else f_in) * (values[nb[2]] - values[nb[0]]) / 2
        h00, h10 = 2 * s ** 3 - 3 * s ** 2 + 1, s ** 3 - 2 * s ** 2 + s
        h01, h11 = -2 * s ** 3 + 3 * s ** 2, s ** 3 - s ** 2
        return h00 * values[a] + h10 * tangent(a, True) + h01 * values[b] + h11 * tangent(b, False)

    def controls(j):
        q = values[j]
        nb = neighbours(j)
        if nb is None:
            return q, q
        f_out, f_in = scales(j)
        to_next = q_log(q_mul(q_conj(q), values[nb[2]]))
        to_prev = q_log(q_mul(q_conj(q), values[nb[0]]))
        t_half = (to_next - to_prev) / 2
        return q_mul(q, q_exp((f_out * t_half - to_next) / 2)), q_mul(q, q_exp(-(f_in * t_half + to_prev) / 2))

    out_a, _ = controls(a)
    _, in_b = controls(b)
    return q_slerp(q_slerp(values[a], values[b], s), q_slerp(out_a, in_b, s), 2 * s * (1 - s))


def random_sequence(rng, interpolation, repeat, comps=None):
    quaternion = interpolation in (SLERP, SQUAD)
    comps = 4 if quaternion else comps or rng.randint(1, 3)
    n = rng.randint(2, 6)
    times = sorted(rng.sample(range(0, 400), n))
    keys = []
    for t in times:
        if quaternion:
            axis = np.array([rng.uniform(-1, 1) for _ in range(3)]) + [0, 0, 0.2]
            axis /= np.linalg.norm(axis)
            half = np.radians(rng.uniform(-80, 80))
            v = [f32(x) for x in list(axis * np.sin(half)) + [np.cos(half)]]
        else:
            v = [rnd(rng, -10, 10) for _ in range(comps)]
        keys.append((t, v))
    first, last = 0, n - 1
    if rng.random() < 0.3 and n >= 3:
        # A wrapped valid range: keyframes first..n-1 then 0..last, times rising along it.
        first, last = rng.randrange(1, n), 0
        order = list(range(first, n)) + list(range(0, last + 1))
        times = sorted(rng.sample(range(0, 400), len(order)))
        for j, i in enumerate(order):
            keys[i] = (times[j], keys[i][1])
    duration = keys[last][0] + rng.randint(1, 100) if first <= last else max(k[0] for k in keys) + rng.randint(1, 100)
    return (interpolation, repeat, duration, first, last, comps, keys)


def sequence_text(seq):
    interpolation, repeat, duration, first, last, comps, keys = seq
    keyframes = " ".join("%d %s" % (t, text(v)) for t, v in keys)
    return "%d %d %d %d %d %d %d %s" % (interpolation, repeat, duration, first, last, comps, len(keys), keyframes)


def sample_cases(rng):
    cases = []
    for interpolation in (LINEAR, SLERP, SPLINE, SQUAD, STEP):
        for repeat in (CONSTANT, LOOP):
            for _ in range(12):
                seq = random_sequence(rng, interpolation, repeat)
                key_times = [k[0] for k in seq[6]]
                times = [rng.uniform(-50, 900) for _ in range(4)] + [rng.choice(key_times), -30.0, 2000.5]
                for t in times:
                    t = f32(round(t, 2))
                    cases.append(("K %s %r" % (sequence_text(seq), t), list(sample(seq, t))))
    return cases


def blend_cases(rng):
    cases = []
    for _ in range(30):
        seqs = [random_sequence(rng, rng.choice((LINEAR, SPLINE, STEP)), rng.choice((CONSTANT, LOOP)), 3)
                for _ in range(2)]
        controllers, world = [], rng.randint(0, 1000)
        for _ in range(2):
            weight = rng.choice([0.0, rnd(rng, 0.1, 1.5)])
            speed = rnd(rng, -2, 2)
            ref_sequence = rnd(rng, 0, 300)
            ref_world = rng.randint(0, 1000)
            start, end = (0, 0) if rng.random() < 0.6 else sorted(rng.sample(range(0, 1200), 2))
            controllers.append((weight, speed, ref_sequence, ref_world, start, end))
        total, active = np.zeros(3), False
        for seq, (weight, speed, ref_sequence, ref_world, start, end) in zip(seqs, controllers):
            if not (start == end or start <= world < end) or weight == 0:
                continue
            position = ref_sequence + speed * (world - ref_world)
            total += weight * sample(seq, position)
            active = True
        line = "B %s %s %s %d" % (sequence_text(seqs[0]), sequence_text(seqs[1]),
                                  " ".join("%r %r %r %d %d %d" % c for c in controllers), world)
        cases.append((line, list(total) if active else [0.0, 0.0, 0.0]))
    return cases


def main():
    driver = sys.argv[1]
    rng = random.Random(184)
    cases = [transform_case(rng) for _ in range(200)]
    cases += [path_case(rng) for _ in range(150)]
    cases += sample_cases(rng)
    cases += blend_cases(rng)
    stdin = "".join(line + "\n" for line, _ in cases)
    out = subprocess.run([driver], input=stdin, capture_output=True, text=True, check=True).stdout.splitlines()
    if len(out) != len(cases):
        print("the driver answered %d lines for %d cases" % (len(out), len(cases)))
        return 1
    failures = 0
    for (line, expected), got in zip(cases, out):
        if expected is None:
            ok = got == "none"
        else:
            try:
                values = [float(x) for x in got.split()]
            except ValueError:
                values = []
            ok = len(values) == len(expected) and all(
                abs(v - e) <= TOLERANCE * max(1.0, abs(e)) for v, e in zip(values, expected))
        if not ok:
            failures += 1
            if failures <= 10:
                print("case:     " + line)
                print("expected: " + ("none" if expected is None else text(expected)))
                print("engine:   " + got)
    print("%d cases, %d disagree" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
