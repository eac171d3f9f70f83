#!/usr/bin/python3
"""Reference values for the intercepts and slopes of the six least-squares
lines of Isobe et al. (1990) on data far from zero with small slopes, in
exact arithmetic on the doubles as read.

The data are typed as a user types them: X integers, Y = a0 + b0 X with
three decimals and one point moved by a few units of the last decimal.
Each value is read as the nearest double (Python's float of the decimal,
as the program's parser reads it) and then held exactly (Fraction). The
means, Sxx, Sxy and Syy are exact rationals, and so are
    b1 = Sxy / Sxx, b2 = Syy / Sxy, b6 = (b1 + b2) / 2;
the three lines whose slopes need a square root take it in decimal
arithmetic at 60 significant digits, by the paper's own formulas (the
form that cancels in floating point, which 60 digits do not feel):
    b3 = (b1 b2 - 1 + sqrt((1 + b1^2)(1 + b2^2))) / (b1 + b2)
    b4 = (d + sgn sqrt(4 + d^2)) / 2,  d = b2 - 1/b1
    b5 = sgn sqrt(b1 b2)
(sgn the sign of Sxy), and every intercept is mean(Y) - b mean(X).

The report prints an intercept in a field of 10 places with 5 decimals,
fewer where the value needs the room; the tolerance of each intercept is
half a unit of its last printed digit. A slope's error is multiplied by
|mean X| in its intercept, so the slope's tolerance is that of the
intercept over |mean X| (and no more than half a unit of the slope's own
printed digit): the slope holds the digits its intercept needs, as far as
a slope formed as a quotient of sums holds them (no less than 8 u |b|,
u = 2^-53, the bound of forming a least-squares slope).

Besides the small slopes far from zero (the shapes where the bisector's
and the orthogonal line's slopes cancel in floating point), a point far
from the others (where the first line's intercept needs the least-squares
line's slope to more than a double's digits), a few ordinary sets and a
steep line are controls.

Writes numlib/tests/reference/symmetric_lines_cases.inc.
Run from the repository root: /usr/bin/python3 tools/oracles/symmetric_lines.py
"""
import random
from decimal import Decimal, getcontext
from fractions import Fraction as Q

getcontext().prec = 60

OUT = 'numlib/tests/reference/symmetric_lines_cases.inc'
WIDTH, DECIMALS = 10, 5
ROUNDOFF = 2.0 ** -53


def dec(q):
    return Decimal(q.numerator) / Decimal(q.denominator)


def printed_decimals(v):
    """The decimals a value prints with in a field of WIDTH places."""
    for d in range(DECIMALS, -1, -1):
        if len(f'{v:.{d}f}') <= WIDTH:
            return d
    return 0


def six_lines(xt, yt):
    x = [Q(float(t)) for t in xt]
    y = [Q(float(t)) for t in yt]
    n = len(x)
    mx, my = sum(x) / n, sum(y) / n
    sxx = sum((v - mx) ** 2 for v in x)
    syy = sum((v - my) ** 2 for v in y)
    sxy = sum((u - mx) * (v - my) for u, v in zip(x, y))
    sgn = 1 if sxy > 0 else -1
    b1, b2 = sxy / sxx, syy / sxy
    B1, B2 = dec(b1), dec(b2)
    b3 = (B1 * B2 - 1 + ((1 + B1 * B1) * (1 + B2 * B2)).sqrt()) / (B1 + B2)
    d = B2 - 1 / B1
    b4 = (d + sgn * (4 + d * d).sqrt()) / 2
    b5 = sgn * (B1 * B2).sqrt()
    slopes = [B1, B2, b3, b4, b5, dec((b1 + b2) / 2)]
    intercepts = [dec(my) - b * dec(mx) for b in slopes]
    return slopes, intercepts, float(mx)


def typed_line(rng, n, lo, hi, a0, b0, negative):
    """n integers X in [lo, hi) (negated when `negative`), Y = a0 + b0 X to
    three decimals, one point moved by 1 to 9 units of the last decimal."""
    xs = sorted(rng.sample(range(int(lo), int(hi)), n))
    if negative:
        xs = [-v for v in reversed(xs)]
    ys = [Decimal(a0) + Decimal(b0) * v for v in xs]
    k = rng.randrange(n)
    ys[k] += Decimal(rng.choice([1, 2, 3, 4, 5, 6, 7, 8, 9]) * rng.choice([1, -1])) / 1000
    return [str(v) for v in xs], [f'{v:.3f}' for v in ys]


def cases():
    rng = random.Random(60003)
    out = []
    # The ten rows of X from -3049519860 to -8026337060 evenly, Y =
    # 42.42 - 0.001 X, the fifth row moved by 0.003.
    xs = [-3049519860 - round(i * (8026337060 - 3049519860) / 9) for i in range(10)]
    ys = [Decimal('42.42') - Decimal('0.001') * v for v in xs]
    ys[4] += Decimal('0.003')
    out.append(('ten rows near -5e9, slope -0.001', [str(v) for v in xs], [f'{v:.3f}' for v in ys]))
    for mag in (4e8, 1e9, 3e9, 1e10):
        for b0, a0 in (('0.001', '42.42'), ('-0.001', '42.42'), ('0.0001', '-7.5'), ('-0.0025', '1000.25'),
                       ('0.005', '0')):
            for negative in (False, True):
                n = rng.choice([6, 10, 12, 25])
                xt, yt = typed_line(rng, n, mag, 2 * mag, a0, b0, negative)
                side = 'X < 0' if negative else 'X > 0'
                out.append((f'|X| near {mag:g}, slope {b0}, {side}', xt, yt))
    # The first line is the least-squares line, its intercept to more than a
    # double's digits: beside a point at 1e13, b xbar near 3.6e12 carries
    # 4e-4 of the slope's rounding.
    out.append(('a far point at 1e13, slope 3.25',
                ['1.24', '2.24', '3.24', '4.24', '5.24', '6.24', '10000000000000.00', '7.24', '8.24'],
                ['6.531', '9.781', '13.031', '16.281', '19.531', '22.779', '32500000000002.50', '26.029', '29.281']))
    # Controls: ordinary data with scatter, a steep line, a falling one.
    for name, n, lo, hi, a0, b0, noise in (('ordinary, slope 0.8', 25, 1, 100, 3, 0.8, 5),
                                           ('ordinary, slope -1.3', 12, 10, 40, 90, -1.3, 2),
                                           ('steep, slope 250 near 1e3', 10, 1000, 1100, -5, 250, 30),
                                           ('near 1e6, slope 1', 15, 1e6, 1e6 + 500, 2.5, 1.0, 3)):
        xs = sorted(rng.uniform(lo, hi) for _ in range(n))
        out.append((name, [f'{v:.3f}' for v in xs],
                    [f'{a0 + b0 * v + rng.gauss(0, noise):.3f}' for v in xs]))
    return out


def main():
    rows = []
    for name, xt, yt in cases():
        slopes, intercepts, mx = six_lines(xt, yt)
        a_tol = [0.5 * 10.0 ** -printed_decimals(float(a)) for a in intercepts]
        b_tol = [max(min(t / max(abs(mx), 1.0), 0.5 * 10.0 ** -printed_decimals(float(b))),
                     8 * ROUNDOFF * abs(float(b)))
                 for t, b in zip(a_tol, slopes)]
        rows.append('{"%s",\n {%s},\n {%s},\n {%s},\n {%s},\n {%s},\n {%s}},' % (
            name, ', '.join(xt), ', '.join(yt),
            ', '.join('%.17g' % float(b) for b in slopes),
            ', '.join('%.17g' % float(a) for a in intercepts),
            ', '.join('%.3g' % t for t in b_tol),
            ', '.join('%.3g' % t for t in a_tol)))
    with open(OUT, 'w') as f:
        f.write('// Generated by tools/oracles/symmetric_lines.py (exact arithmetic on the doubles as read,\n'
                '// square roots to 60 digits); do not edit.\n'
                '// { name, x, y, slopes 1..6, intercepts 1..6, slope tolerances, intercept tolerances }\n')
        f.write('\n'.join(rows) + '\n')


if __name__ == '__main__':
    main()
