#!/usr/bin/python3
"""Reference values for the straight-line fit with errors in both coordinates.

The estimator: y is rescaled by s = sqrt(var x / var y) (sample variances),
the chi-square
    chi2(theta) = sum w_i (s y_i - a - tan(theta) x_i)^2,
    w_i = 1 / (tan(theta)^2 sx_i^2 + s^2 sy_i^2),  a = weighted-mean intercept,
is minimised over the angle theta (SciPy minimize_scalar, Brent, polished
to the resolution of the function), and the parameter errors come from the
angles theta+ > theta* > theta- where chi2 = chi2_min + 1 (SciPy brentq on a
fine scan):
    sigb = sqrt((dtheta+^2 + dtheta-^2)/2) / (s cos(theta*)^2)
    siga = sqrt((da+^2 + da-^2)/2 + 1/sum w(theta*)) / s
with da the change of the intercept at the crossing; a = a(theta*)/s,
b = tan(theta*)/s. Q = chi2.sf(chi2_min, n - 2). When no crossing exists
within a quarter turn on either side the errors are reported as 1E30.
Writes numlib/tests/reference/fit_xy_errors_cases.inc.

The same fit to every digit a double holds (fit_precise, mpmath at 50
digits): the data as read, exact; the scale from their exact variances; the
angle of the minimum where the chi-square's derivative changes sign,
bisected to 1E-45 from a bracket around the least of 4000 angles across the
half turn; each crossing of minimum + 1 by angles that double from 1E-16
away from the minimum up to 1E-3, then step by 1E-3, until the chi-square
exceeds it (within a half turn, its period: beyond the vertical the slopes
come back from -infinity), then bisected to a relative 1E-45 of its
distance; errors of 1E30 where there is none. siga, sigb, a, b, chi2 and Q
(mpmath's regularised incomplete gamma function) as above, and the
residuals y - a - b x of the first and the last point. Sets whose
crossings lie within 1E-6 or 1E-9 of the minimum's angle (SDs small beside
the data's spread), far from zero, with SDs that differ from point to
point.
Writes numlib/tests/reference/fit_xy_errors_precise.inc.

Run from the repository root: /usr/bin/python3 tools/oracles/fit_xy_errors.py
"""
import math

import mpmath as mp
import numpy as np
from scipy import optimize, stats


def fit(x, y, sx, sy):
    x, y, sx, sy = (np.asarray(v, dtype=float) for v in (x, y, sx, sy))
    n = len(x)
    s = math.sqrt(np.var(x, ddof=1) / np.var(y, ddof=1))
    ys, sys_ = s * y, s * sy

    def parts(theta):
        b = math.tan(theta)
        w = 1.0 / ((b * sx) ** 2 + sys_ ** 2)
        a = np.sum(w * ys) / np.sum(w) - b * np.sum(w * x) / np.sum(w)
        return a, float(np.sum(w * (ys - a - b * x) ** 2)), float(np.sum(w))

    chi = lambda t: parts(t)[1]
    # Global search on a grid of angles, then Brent around the best one.
    grid = np.linspace(-math.pi / 2 + 1e-6, math.pi / 2 - 1e-6, 20001)
    vals = np.array([chi(t) for t in grid])
    k = int(np.argmin(vals))
    res = optimize.minimize_scalar(chi, bracket=(grid[k - 1], grid[k], grid[k + 1]), method="brent",
                                   options={"xtol": 1e-14, "maxiter": 1000})
    th = float(res.x)
    a0, c0, sw = parts(th)
    target = c0 + 1.0

    def crossing(direction):
        step = 1e-4
        t_prev = th
        for i in range(1, int(math.pi / 2 / step) + 1):
            t = th + direction * i * step
            if chi(t) > target:
                return optimize.brentq(lambda u: chi(u) - target, min(t_prev, t), max(t_prev, t),
                                       xtol=1e-15, rtol=4 * np.finfo(float).eps, maxiter=500)
            t_prev = t
        return None

    tp, tm = crossing(+1), crossing(-1)
    if tp is None or tm is None:
        sigb = siga = 1e30
        tp = tm = th
    else:
        dp, dm = tp - th, tm - th
        ap, am = parts(tp)[0] - a0, parts(tm)[0] - a0
        sigb = math.sqrt((dp * dp + dm * dm) / 2) / (s * math.cos(th) ** 2)
        siga = math.sqrt((ap * ap + am * am) / 2 + 1.0 / sw) / s
    q = float(stats.chi2.sf(c0, n - 2))
    return dict(a=a0 / s, b=math.tan(th) / s, siga=siga, sigb=sigb, chi2=c0, q=q, theta=th, tp=tp, tm=tm, scale=s)


def num(v):
    return ", ".join(repr(float(t)) for t in v)


mp.mp.dps = 50


def fit_precise(x, y, sx, sy):
    x = [mp.mpf(v) for v in x]
    y = [mp.mpf(v) for v in y]
    sx = [mp.mpf(v) for v in sx]
    sy = [mp.mpf(v) for v in sy]
    n = len(x)

    def var(v):
        m = mp.fsum(v) / n
        return mp.fsum((t - m) ** 2 for t in v) / (n - 1)

    s = mp.sqrt(var(x) / var(y))
    ys = [s * t for t in y]
    sys_ = [s * t for t in sy]

    def parts(theta):
        """The intercept, chi-square, sum of weights and -1/2 of the
        chi-square's derivative by tan(theta) at the angle theta."""
        b = mp.tan(theta)
        w = []
        for j in range(n):
            d = (b * sx[j]) ** 2 + sys_[j] ** 2
            w.append(mp.mpf("1e30") if d < mp.mpf("1e-30") else 1 / d)
        sw = mp.fsum(w)
        ax = mp.fsum(w[j] * x[j] for j in range(n)) / sw
        ay = mp.fsum(w[j] * ys[j] for j in range(n)) / sw
        r = [(ys[j] - ay) - b * (x[j] - ax) for j in range(n)]
        chi = mp.fsum(w[j] * r[j] ** 2 for j in range(n))
        fall = mp.fsum(w[j] * r[j] * (x[j] - ax) for j in range(n)) + b * mp.fsum(
            sx[j] ** 2 * w[j] ** 2 * r[j] ** 2 for j in range(n))
        return ay - b * ax, chi, sw, fall

    half = mp.pi / 2
    grid = [-half + (k + mp.mpf(0.5)) * mp.pi / 4000 for k in range(4000)]
    vals = [parts(t)[1] for t in grid]
    k = min(range(len(vals)), key=lambda i: vals[i])
    lo, hi = grid[max(k - 1, 0)], grid[min(k + 1, len(grid) - 1)]
    flo = parts(lo)[3]
    while hi - lo > mp.mpf(10) ** -45:
        mid = (lo + hi) / 2
        fm = parts(mid)[3]
        if (fm > 0) == (flo > 0):
            lo, flo = mid, fm
        else:
            hi = mid
    th = (lo + hi) / 2
    a0, c0, sw, _ = parts(th)
    target = c0 + 1

    def crossing(direction):
        # Distances that double from 1E-16 to 1E-3, then steps of 1E-3, so
        # that a narrow rise far from the minimum is not stepped over.
        lo, hi = mp.mpf(0), mp.mpf("1e-16")
        while parts(th + direction * hi)[1] <= target:
            lo = hi
            hi = 2 * hi if hi < mp.mpf("1e-3") else hi + mp.mpf("1e-3")
            if hi >= mp.pi:
                return None
        while hi - lo > mp.mpf(10) ** -45 * hi:
            mid = (lo + hi) / 2
            if parts(th + direction * mid)[1] > target:
                hi = mid
            else:
                lo = mid
        return th + direction * (lo + hi) / 2

    tp, tm = crossing(1), crossing(-1)
    if tp is None or tm is None:
        sigb = siga = mp.mpf("1e30")
    else:
        dp, dm = tp - th, tm - th
        ap, am = parts(tp)[0] - a0, parts(tm)[0] - a0
        sigb = mp.sqrt((dp ** 2 + dm ** 2) / 2) / (s * mp.cos(th) ** 2)
        siga = mp.sqrt((ap ** 2 + am ** 2) / 2 + 1 / sw) / s
    q = mp.gammainc((n - 2) / mp.mpf(2), c0 / 2, mp.inf, regularized=True)
    b = mp.tan(th) / s
    return dict(a=a0 / s, b=b, siga=siga, sigb=sigb, chi2=c0, q=q, r1=y[0] - a0 / s - b * x[0],
                rn=y[-1] - a0 / s - b * x[-1])


def decimals(values, places):
    return [float("%.*f" % (places, v)) for v in values]



def main():
    rng = np.random.default_rng(8675309)
    cases = [("worked example", [1, 2, 3, 4, 5], [2.1, 3.9, 6.2, 7.8, 10.1], [0.1] * 5, [0.2] * 5)]
    xt = rng.uniform(0, 10, 20)
    cases.append(("n = 20, equal SDs", list(xt + rng.normal(0, 0.3, 20)), list(1 + 1.5 * xt + rng.normal(0, 0.5, 20)),
                  [0.3] * 20, [0.5] * 20))
    xt = rng.uniform(-5, 5, 30)
    sx = rng.uniform(0.1, 0.6, 30)
    sy = rng.uniform(0.2, 1.5, 30)
    cases.append(("n = 30, varying SDs", list(xt + rng.normal(0, sx)), list(4 - 0.8 * xt + rng.normal(0, sy)),
                  list(sx), list(sy)))
    xt = rng.uniform(0, 100, 15)
    cases.append(("n = 15, steep", list(xt + rng.normal(0, 2, 15)), list(-20 + 6 * xt + rng.normal(0, 10, 15)),
                  [2.0] * 15, [10.0] * 15))
    cases.append(("exact line", [1, 2, 3, 4], [3, 5, 7, 9], [0.5] * 4, [0.5] * 4))
    cases.append(("no crossing: large SDs", [1, 2, 3, 4], [1, 3, 2, 4], [100.0] * 4, [100.0] * 4))
    # The weighted starting slope is exactly 0 (symmetric data, equal SDs, y
    # rescaled upwards): the minimum is the horizontal line.
    cases.append(("starting slope 0", [1, 2, 3, 4, 5], [1, 2, 3, 2, 1], [0.5] * 5, [0.5] * 5))

    lines = ["// Generated by tools/oracles/fit_xy_errors.py (SciPy minimize_scalar, brentq, chi2.sf); do not edit.",
             "// { name, x, y, sx, sy, a, b, siga, sigb, chi2, Q, theta*, theta+, theta-, scale }"]
    for name, x, y, sx, sy in cases:
        r = fit(x, y, sx, sy)
        lines.append('{"%s", {%s}, {%s}, {%s}, {%s}, %r, %r, %r, %r, %r, %r, %r, %r, %r, %r},' % (
            name, num(x), num(y), num(sx), num(sy), r["a"], r["b"], r["siga"], r["sigb"], r["chi2"], r["q"],
            r["theta"], r["tp"], r["tm"], r["scale"]))
    with open("numlib/tests/reference/fit_xy_errors_cases.inc", "w") as f:
        f.write("\n".join(lines) + "\n")

    precise = [("worked example", [1, 2, 3, 4, 5], [2.1, 3.9, 6.2, 7.8, 10.1], [0.1] * 5, [0.2] * 5)]
    precise.append(("eight points near a line, SDs 0.005",
                     [0.09, 1000.02, 2000.94, 3000.4, 4000.2, 5000.33, 6000.36, 7000.96],
                     [0.2029, 800.1494, 1600.8766, 2400.4468, 3200.2992, 4000.3913, 4800.4159, 5600.9007],
                     [0.005] * 8, [0.005] * 8))
    xe = [1e6 + 1.25 * i for i in range(8)]
    precise.append(("an exact line near 1e6, SDs 0.005", xe, [0.8 * v + 0.5 for v in xe], [0.005] * 8, [0.005] * 8))
    xg = [1e9 + 1.25 * i for i in range(8)]
    yg = [v + 2.5 + (1.5 if i == 3 else 0.0) for i, v in enumerate(xg)]
    precise.append(("near 1e9, one point raised", xg, yg, [0.5] * 8, [0.3] * 8))
    rng = np.random.default_rng(20261212)
    xg = [1e9 + 0.37 * i for i in range(10)]
    precise.append(("near 1e9, SDs from point to point", decimals(xg, 2),
                    decimals([v + 2.5 + rng.normal(0, 0.4) for v in xg], 2),
                    decimals(rng.uniform(0.2, 0.6, 10), 2), decimals(rng.uniform(0.2, 0.6, 10), 2)))
    xt = rng.uniform(0, 50, 12)
    sx = rng.uniform(0.001, 0.01, 12)
    sy = rng.uniform(0.002, 0.02, 12)
    precise.append(("SDs from point to point near 1e6",
                     decimals(1e6 + xt + rng.normal(0, sx), 4), decimals(1.3e6 - 1.3 * xt + rng.normal(0, sy), 4),
                     decimals(sx, 4), decimals(sy, 4)))
    xt = rng.uniform(-50, 50, 10)
    sx = rng.uniform(0.001, 0.01, 10)
    sy = rng.uniform(0.002, 0.02, 10)
    precise.append(("SDs from point to point about zero",
                    decimals(xt + rng.normal(0, sx), 4), decimals(0.7 * xt + 0.2 + rng.normal(0, sy), 4),
                    decimals(sx, 4), decimals(sy, 4)))
    xt = rng.uniform(-5, 5, 30)
    sx = rng.uniform(0.1, 0.6, 30)
    sy = rng.uniform(0.2, 1.5, 30)
    precise.append(("n = 30, varying SDs", decimals(xt + rng.normal(0, sx), 3), decimals(4 - 0.8 * xt + rng.normal(0, sy), 3),
                    decimals(sx, 2), decimals(sy, 2)))

    lines = ["// Generated by tools/oracles/fit_xy_errors.py (mpmath at 50 digits); do not edit.",
             "// { name, x, y, sx, sy, a, b, siga, sigb, chi2, Q, residual of the first point, of the last }"]
    for name, x, y, sx, sy in precise:
        r = fit_precise(x, y, sx, sy)
        lines.append('{"%s", {%s}, {%s}, {%s}, {%s}, %s},' % (
            name, num(x), num(y), num(sx), num(sy), ", ".join(repr(float(r[k])) for k in
                                                            ("a", "b", "siga", "sigb", "chi2", "q", "r1", "rn"))))
    with open("numlib/tests/reference/fit_xy_errors_precise.inc", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
