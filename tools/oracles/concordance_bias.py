#!/usr/bin/python3
"""Lin's and Liao's concordance of predictions that miss the observations by
a constant bias, far from zero and near it, in exact arithmetic on the
doubles as read.

The data: X_i = m (1 + 0.0123 i), i = 0..11, written with 12 significant
digits, and Y_i = X_i + bias, for magnitudes m from 1e-6 to 1e10 and biases
from a ten-millionth of m to a thousandth of it (the agreement is then
within 1e-16 to 1e-5 of perfect); two sets add a spread to the bias, and
three move one point by a twenty-fifth of a bias of 2.5e-10 of the
magnitude, where r rounds to 1. Each decimal is read as the nearest double
and every double is a rational: the means, the variances of X, Y and X - Y
(divisor n - 1) and the covariance are formed exactly (fractions),
r = Sxy / sqrt(Sxx Syy) and the rest in 120-digit arithmetic (mpmath),
enough for Liao's delta-method variance, which is of the size of
(bias / spread)^4 beside terms of 1.

The statistics are those the report hands to the library: n, r, the mean
of X - Y against 0, VarX, VarY, VarXY. Lin (1989): Cb, rc, its standard
error from the delta method, z, the limits, Fisher's z of rc with its
standard error sqrt(var_rc) / (1 - rc^2); Liao (2003): Ar, Gr = Ar r, and
the standard error sqrt(d' S d / n) with d the partial derivatives of
  Gr(a, b, c, e) = (4c - c^2 (1/a + 1/b)) / (e^2 + 2 (a + b) - c (a + b) / sqrt(ab)),
(a, b, c, e) = (VarY, VarX, Sxy, MeanX - MeanY), taken in closed form, and
S the asymptotic covariance of the four for normal data:
  2 sY^4           2 r^2 sX^2 sY^2   2 r sX sY^3          0
  2 r^2 sX^2 sY^2  2 sX^4            2 r sX^3 sY          0
  2 r sX sY^3      2 r sX^3 sY       (r^2 + 1) sX^2 sY^2  0
  0                0                 0                    sX^2 + sY^2 - 2 r sX sY
then its z, P, limits and Fisher's z with standard error SE / (1 - Gr^2).
The normal quantile and probabilities are exact (erfinv, erfc).

Writes numlib/tests/reference/concordance_bias_cases.inc.
Run from the repository root: /usr/bin/python3 tools/oracles/concordance_bias.py
"""
from fractions import Fraction

import mpmath as mp

mp.mp.dps = 120


def exact(text):
    return Fraction(float(text))


def decimal12(v):
    return "%.11e" % v


def statistics(xs, ys):
    x = [exact(t) for t in xs]
    y = [exact(t) for t in ys]
    n = len(x)
    mx, my = sum(x) / n, sum(y) / n
    sxx = sum((v - mx) ** 2 for v in x)
    syy = sum((v - my) ** 2 for v in y)
    sxy = sum((u - mx) * (v - my) for u, v in zip(x, y))
    d = [u - v for u, v in zip(x, y)]
    md = sum(d) / n
    sdd = sum((v - md) ** 2 for v in d)
    big = lambda f: mp.mpf(f.numerator) / f.denominator
    r = big(sxy) / mp.sqrt(big(sxx) * big(syy))
    return n, r, md, sxx / (n - 1), syy / (n - 1), sdd / (n - 1)


def phi_upper2(z):
    """2 (1 - Phi(|z|))."""
    return mp.erfc(abs(z) / mp.sqrt(2))


def concordance(n, r, e, vx, vy):
    big = lambda f: mp.mpf(f.numerator) / f.denominator
    e, vx, vy = big(e), big(vx), big(vy)
    z975 = mp.sqrt(2) * mp.erfinv(mp.mpf("0.95"))
    sx, sy = mp.sqrt(vx), mp.sqrt(vy)
    sxy = r * sx * sy
    out = {}
    V = sy / sx
    u = -e / mp.sqrt(sy * sx)
    out["Cb"] = 2 / (u ** 2 + V + 1 / V)
    rc = 2 * sxy / (e ** 2 + vx + vy)
    var_rc = ((1 - r ** 2) * rc ** 2 * (1 - rc ** 2) / r ** 2 + 2 * rc ** 3 * (1 - rc) * u ** 2 / r
              - rc ** 4 * u ** 4 / (2 * r ** 2)) / (n - 2)
    se = mp.sqrt(var_rc)
    out.update(rc=rc, SErc=se, z=rc / se, pz=phi_upper2(rc / se), zll95=rc - z975 * se, zul95=rc + z975 * se)
    trc = mp.atanh(rc)
    setrc = se / (1 - rc ** 2)
    out.update(trc=trc, SEtrc=setrc, ztrc=trc / setrc, pztrc=phi_upper2(trc / setrc),
               ztrcll95_1=trc - z975 * setrc, ztrcul95_1=trc + z975 * setrc,
               ztrcll95_2=mp.tanh(trc - z975 * setrc), ztrcul95_2=mp.tanh(trc + z975 * setrc))
    # Liao: Gr = N / M over (a, b, c, e), its partial derivatives
    # (dN - Gr dM) / M in closed form.
    a, b, c = vy, vx, sxy
    root = mp.sqrt(a * b)
    N = 4 * c - c ** 2 * (1 / a + 1 / b)
    M = e ** 2 + 2 * (a + b) - c * (a + b) / root
    ar = (4 * sy * sx - (vx + vy) * r) / (e ** 2 + (2 - r) * (vx + vy))
    gr = ar * r
    assert abs(gr - N / M) < mp.mpf(10) ** -100
    dN = [c ** 2 / a ** 2, c ** 2 / b ** 2, 4 - 2 * c * (1 / a + 1 / b), 0]
    dM = [2 - c * (1 / root - (a + b) * b / (2 * root ** 3)), 2 - c * (1 / root - (a + b) * a / (2 * root ** 3)),
          -(a + b) / root, 2 * e]
    d = [(dN[k] - gr * dM[k]) / M for k in range(4)]
    S = [[2 * sy ** 4, 2 * r ** 2 * sx ** 2 * sy ** 2, 2 * r * sx * sy ** 3, 0],
         [2 * r ** 2 * sx ** 2 * sy ** 2, 2 * sx ** 4, 2 * r * sx ** 3 * sy, 0],
         [2 * r * sx * sy ** 3, 2 * r * sx ** 3 * sy, (r ** 2 + 1) * sx ** 2 * sy ** 2, 0],
         [0, 0, 0, sx ** 2 + sy ** 2 - 2 * r * sx * sy]]
    q = mp.fsum(d[i] * S[i][j] * d[j] for i in range(4) for j in range(4))
    seg = mp.sqrt(q / n)
    out.update(Ar=ar, Gr=gr, SEGr=seg, Grz=gr / seg, pGrz=phi_upper2(gr / seg),
               Grzll95=gr - z975 * seg, Grzul95=gr + z975 * seg)
    tgr = mp.atanh(gr)
    setgr = seg / (1 - gr ** 2)
    out.update(tGr=tgr, SEtGr=setgr, tGrz=tgr / setgr, ptGrz=phi_upper2(tgr / setgr),
               ztGrll95_1=tgr - z975 * setgr, ztGrll95_2=mp.tanh(tgr - z975 * setgr),
               ztGrul95_1=tgr + z975 * setgr, ztGrul95_2=mp.tanh(tgr + z975 * setgr))
    return out


FIELDS = ["Cb", "rc", "SErc", "z", "pz", "zll95", "zul95", "trc", "SEtrc", "ztrc", "pztrc", "ztrcll95_1",
          "ztrcul95_1", "ztrcll95_2", "ztrcul95_2", "Ar", "Gr", "SEGr", "Grz", "pGrz", "Grzll95", "Grzul95",
          "tGr", "SEtGr", "tGrz", "ptGrz", "ztGrll95_1", "ztGrll95_2", "ztGrul95_1", "ztGrul95_2"]

def num(v):
    return repr(float(v))


def main():
    cases = []
    for m in ["1e-6", "1e-3", "1", "1e3", "1e6", "1e8", "1e9", "1e10"]:
        mm = Fraction(m)
        xs = [decimal12(float(mm * (1 + Fraction("0.0123") * i))) for i in range(12)]
        for rel in ["2.5e-7", "5e-7", "1e-6", "3e-6", "1e-5", "1e-3"]:
            bias = Fraction(float(mm * Fraction(rel)))
            ys = [decimal12(float(Fraction(t) + bias)) for t in xs]
            cases.append(("m %s, bias %s m" % (m, rel), xs, ys))
    # A bias with a spread beside it: 1e-7 of the magnitude, alternating.
    for m in ["1e6", "1e9"]:
        mm = Fraction(m)
        xs = [decimal12(float(mm * (1 + Fraction("0.0123") * i))) for i in range(12)]
        ys = [decimal12(float(Fraction(t) + mm * Fraction("2.5e-7") * (1 + Fraction((-1) ** i, 10))))
              for i, t in enumerate(xs)]
        cases.append(("m %s, bias 2.5e-7 m with a spread" % m, xs, ys))
    # A bias of 2.5e-10 of the magnitude with one point moved by 1e-11 of
    # it: r rounds to 1 (1 - r is some 1e-20), while the variance of X - Y
    # is 1e-4 of the squared bias.
    for m in ["1e6", "1e9", "1e10"]:
        mm = Fraction(m)
        xs = [decimal12(float(mm * (1 + Fraction("0.0123") * i))) for i in range(12)]
        ys = [decimal12(float(Fraction(t) + mm * (Fraction("2.5e-10") + (Fraction("1e-11") if i == 4 else 0))))
              for i, t in enumerate(xs)]
        cases.append(("m %s, bias 2.5e-10 m, one point moved by 1e-11 m" % m, xs, ys))

    lines = ["// Generated by tools/oracles/concordance_bias.py (exact statistics of the doubles as read,",
             "// 120-digit arithmetic); do not edit.",
             "// { name, x, y, n, r, mean of X - Y, VarX, VarY, VarXY, then " + ", ".join(FIELDS) + " }"]
    for name, xs, ys in cases:
        n, r, e, vx, vy, vxy = statistics(xs, ys)
        o = concordance(n, r, e, vx, vy)
        head = [str(n), num(r), num(e), num(vx), num(vy), num(vxy)]
        lines.append('{"%s", {%s}, {%s}, %s, %s},' % (
            name, ", ".join('"%s"' % t for t in xs), ", ".join('"%s"' % t for t in ys), ", ".join(head),
            ", ".join(num(o[f]) for f in FIELDS)))
    with open("numlib/tests/reference/concordance_bias_cases.inc", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
