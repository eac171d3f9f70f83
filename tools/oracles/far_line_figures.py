#!/usr/bin/python3
"""The joint F tests of a = 0 and b = 1 and the regression of the residues on
the fitted values, for data far from zero and near it, in exact arithmetic
on the doubles as read.

The data: X_i of twelve significant digits near a magnitude m from 1e-6 to
1e10, and Y_i of the same digits, in two shapes:
- "near": X_i = m (1 + 0.0000123 i), Y_i = X_i + (5 + k_i) units of the
  last digit (k_i a fixed pattern of -4 to 5): predictions that miss by a
  few units beside a spread of 1.35e-4 m, so that the fitted values sit
  some 1e4 spreads from zero;
- "slope": X_i = m (1 + 0.0123 i), Y_i = 1.000003 X_i + 2.5e-7 m + k_i
  units (k_i from -190 to 202).
Each decimal is read as the nearest double and every double is a rational
(fractions); only the square roots, the incomplete beta function and the
last rounding are left to 60-digit arithmetic (mpmath).

Joint F tests (X predicted, Y observed), of a line a + b X:
  Q = sum (a + (b - 1) X_i)^2,
  SSE = sum (Y_i - mean Y - b (X_i - mean X))^2,
  s2 = SSE / (n - 2),  F(Dent and Blackie) = (n - 2) Q / (2 n s2),
  F(Mayer et al.) = Q / (2 s2),  P = upper tail of F on 2 and n - 2 df.
For the least-squares line a and b are its exact intercept and slope (the
library is handed them rounded to doubles, and takes them for that line);
for a line given as two doubles (a least-squares line's doubles moved by a
few units of their last places), those doubles.

The regression of the residues on the fitted values, of a line given as two
doubles b0 and b1 (the line through the second and the ninth point, with
its slope and intercept rounded to doubles, as a median line's are):
e_i = Y_i - b0 - b1 X_i and P_i = b0 + b1 X_i, exactly; the least-squares
line of e on P, a_r + b_r P, with the standard deviations of the unweighted
fit, SD a_r = sqrt(MSE (1/n + mean(P)^2 / Spp)), SD b_r = sqrt(MSE / Spp),
MSE = sum (e - a_r - b_r P)^2 / (n - 2), and Pearson's r^2 of e and P.

For the report's residual analysis the same regression of the least-squares
line and of the median (least-absolute-deviation) line, on X = 1e9 + 1.25 i
or 1e10 + 1.25 i (i = 0..8) and Y = X + 2.5 but for the fourth point, 1.5
higher: eight of nine points lie on Y = X + 2.5, which is therefore the
median line (any other line adds more to their absolute residuals than it
can take from the fourth's). The fitted values spread by 11 some 1e9 from
zero, where as doubles they are rounded by 6e-8. And the least-squares line
of a steep line, X = 1.6e9 + 0.001 i (i = 0..15) and Y = 5000 + 100 i
+- 1.78, whose fitted values near 5000 come from an intercept near -1.6e14.

Writes numlib/tests/reference/far_joint_f_cases.inc,
numlib/tests/reference/far_residue_cases.inc and
app/tests/core/reference/far_residue_regression_cases.inc.
Run from the repository root: /usr/bin/python3 tools/oracles/far_line_figures.py
"""
from fractions import Fraction

import mpmath as mp

mp.mp.dps = 60

MAGNITUDES = ["1e-6", "1e-3", "1", "1e3", "1e6", "1e8", "1e9", "1e10"]
NEAR = [3, -2, 1, 4, -1, -3, 2, 5, -4, 0, 2, -2]
SLOPE = [37, -125, 81, 202, -66, -190, 44, 113, -29, -71, 158, -154]


def big(f):
    return mp.mpf(f.numerator) / f.denominator


def decimal12(v):
    return "%.11e" % v


def exact(text):
    return Fraction(float(text))


def dataset(shape, m):
    mm = Fraction(m)
    unit = mm * Fraction(1, 10 ** 11)
    if shape == "near":
        xs = [decimal12(float(mm * (1 + Fraction("0.0000123") * i))) for i in range(12)]
        ys = [decimal12(float(exact(t) + unit * (5 + k))) for t, k in zip(xs, NEAR)]
    else:
        xs = [decimal12(float(mm * (1 + Fraction("0.0123") * i))) for i in range(12)]
        ys = [decimal12(float(exact(t) * Fraction("1.000003") + mm * Fraction("2.5e-7") + unit * k))
              for t, k in zip(xs, SLOPE)]
    return xs, ys


def least_squares(x, y):
    n = len(x)
    mx, my = sum(x) / n, sum(y) / n
    sxx = sum((v - mx) ** 2 for v in x)
    sxy = sum((u - mx) * (v - my) for u, v in zip(x, y))
    b = sxy / sxx
    return my - b * mx, b, mx, my


def upper_f(f, d1, d2):
    return mp.betainc(mp.mpf(d2) / 2, mp.mpf(d1) / 2, 0, d2 / (d2 + d1 * f), regularized=True)


def joint_f(x, y, a, b):
    n = len(x)
    mx, my = sum(x) / n, sum(y) / n
    Q = sum((a + (b - 1) * v) ** 2 for v in x)
    sse = sum((w - my - b * (v - mx)) ** 2 for v, w in zip(x, y))
    s2 = sse / (n - 2)
    fd, fm = big(Q * (n - 2) / (2 * n * s2)), big(Q / (2 * s2))
    return fd, upper_f(fd, 2, n - 2), fm, upper_f(fm, 2, n - 2)


def residue_regression(x, y, b0, b1):
    n = len(x)
    e = [w - b0 - b1 * v for v, w in zip(x, y)]
    p = [b0 + b1 * v for v in x]
    mp_, me = sum(p) / n, sum(e) / n
    spp = sum((v - mp_) ** 2 for v in p)
    spe = sum((u - mp_) * (v - me) for u, v in zip(p, e))
    see = sum((v - me) ** 2 for v in e)
    br = spe / spp
    ar = me - br * mp_
    mse = sum((v - ar - br * u) ** 2 for u, v in zip(p, e)) / (n - 2)
    siga = mp.sqrt(big(mse * (Fraction(1, n) + mp_ ** 2 / spp)))
    sigb = mp.sqrt(big(mse / spp))
    return e, big(ar), siga, big(br), sigb, big(spe ** 2 / (spp * see))


def num(v):
    return repr(float(v))


def strings(ts):
    return "{%s}" % ", ".join('"%s"' % t for t in ts)


def main():
    f_lines = ["// Generated by tools/oracles/far_line_figures.py (exact arithmetic on the doubles as read,",
               "// 60-digit square roots and F probabilities); do not edit.",
               "// { name, x, y, least squares?, a, b (the line as given, else its doubles), "
               "FDent, PDent, FMayer, PMayer }"]
    r_lines = ["// Generated by tools/oracles/far_line_figures.py (exact arithmetic on the doubles as read,",
               "// 60-digit square roots); do not edit.",
               "// { name, x, y, b0, b1, the residues e (rounded), a_r, SD a_r, b_r, SD b_r, r^2 }"]
    for shape in ["near", "slope"]:
        for m in MAGNITUDES:
            xs, ys = dataset(shape, m)
            x, y = [exact(t) for t in xs], [exact(t) for t in ys]
            a, b, _, _ = least_squares(x, y)
            name = "%s, m %s" % (shape, m)
            fd, pd, fm, pm = joint_f(x, y, a, b)
            f_lines.append('{"%s least squares", %s, %s, true, %s, %s, %s, %s, %s, %s},' % (
                name, strings(xs), strings(ys), num(a), num(b), num(fd), num(pd), num(fm), num(pm)))
            # The same line moved: its intercept by 7 units of the data's
            # last digit, its slope by 2e-9 of itself.
            ga = Fraction(float(a + Fraction(m) * Fraction(7, 10 ** 11)))
            gb = Fraction(float(b * (1 + Fraction(2, 10 ** 9))))
            fd, pd, fm, pm = joint_f(x, y, ga, gb)
            f_lines.append('{"%s as given", %s, %s, false, %s, %s, %s, %s, %s, %s},' % (
                name, strings(xs), strings(ys), num(ga), num(gb), num(fd), num(pd), num(fm), num(pm)))
            # The line through the second and the ninth point, as doubles.
            b1 = Fraction(float((y[8] - y[1]) / (x[8] - x[1])))
            b0 = Fraction(float(y[1] - b1 * x[1]))
            e, ar, siga, br, sigb, r2 = residue_regression(x, y, b0, b1)
            r_lines.append('{"%s", %s, %s, %s, %s, {%s}, %s, %s, %s, %s, %s},' % (
                name, strings(xs), strings(ys), num(b0), num(b1), ", ".join(num(v) for v in e), num(ar),
                num(siga), num(br), num(sigb), num(r2)))
    s_lines = ["// Generated by tools/oracles/far_line_figures.py (exact arithmetic on the doubles as read,",
               "// 60-digit square roots); do not edit.",
               "// { name, median line?, x, y, a_r, SD a_r, b_r, SD b_r, r^2 }"]
    for m in ["1e9", "1e10"]:
        xs = ["%.2f" % float(Fraction(m) + Fraction(5, 4) * i) for i in range(9)]
        ys = ["%.2f" % float(exact(t) + Fraction(5, 2) + (Fraction(3, 2) if i == 3 else 0)) for i, t in enumerate(xs)]
        x, y = [exact(t) for t in xs], [exact(t) for t in ys]
        for median in [False, True]:
            a, b = (Fraction(5, 2), Fraction(1)) if median else least_squares(x, y)[:2]
            _, ar, siga, br, sigb, r2 = residue_regression(x, y, a, b)
            s_lines.append('{"m %s, %s", %s, %s, %s, %s, %s, %s, %s, %s},' % (
                m, "median line" if median else "least squares", "true" if median else "false", strings(xs),
                strings(ys), num(ar), num(siga), num(br), num(sigb), num(r2)))
    # A steep line: X = 1.6e9 + 0.001 i (i = 0..15), Y = 5000 + 100 i +- 1.78,
    # whose fitted values near 5000 come from an intercept near -1.6e14.
    xs = ["%.3f" % float(Fraction(16 * 10 ** 8) + Fraction(i, 1000)) for i in range(16)]
    ys = ["%.2f" % (5000 + 100 * i + (1.78 if i % 2 == 0 else -1.78)) for i in range(16)]
    x, y = [exact(t) for t in xs], [exact(t) for t in ys]
    a, b = least_squares(x, y)[:2]
    _, ar, siga, br, sigb, r2 = residue_regression(x, y, a, b)
    s_lines.append('{"steep, m 1.6e9, least squares", false, %s, %s, %s, %s, %s, %s, %s},' % (
        strings(xs), strings(ys), num(ar), num(siga), num(br), num(sigb), num(r2)))
    with open("app/tests/core/reference/far_residue_regression_cases.inc", "w") as f:
        f.write("\n".join(s_lines) + "\n")
    with open("numlib/tests/reference/far_joint_f_cases.inc", "w") as f:
        f.write("\n".join(f_lines) + "\n")
    with open("numlib/tests/reference/far_residue_cases.inc", "w") as f:
        f.write("\n".join(r_lines) + "\n")


if __name__ == "__main__":
    main()
