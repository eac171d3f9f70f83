#!/usr/bin/python3
"""The figures of the report in exact arithmetic, for the data people build
to try a program: ordinary scattered data, exact lines typed in decimals,
constant biases, one or two points moved off an exact line, a constant
column, a line beside one far point (the median line, and least squares on
the same points) and steep lines whose scatter is a few times the values'
own rounding, at magnitudes near 1, 1e3, 1e6, 1e8 and 1.6e9. The datasets
come from a seeded generator; the sets that showed the faults of an exact
line far from zero, of a point whose removal leaves a perfect line and of
the median line beside a far point are among them as they were reported.

Which numbers the figures are of. Values are read as the nearest doubles,
so data typed on an exact line (or with a constant difference, or with a
constant column) lie on it only within their rounding: for those the
figures are those of the decimals as typed (the line they define, with no
scatter about it), as the generator built them. Every other dataset is
taken as the doubles it is read as (Fraction(float(text))). The deleted
residual of a row whose removal leaves an exact line as typed (the moved
point of a line with one point moved) has q = (1 - h) SSE - e^2 = 0 on the
decimals as typed, so its RStdtRes and DFFITS are the residual
diagnostics' "otherwise 0".

Everything is computed in rational arithmetic (fractions) from the sums
about the exact means; square roots are taken last, in decimal arithmetic
with 60 digits (the six symmetrical lines need some inside their formulas).
A figure that does not exist in exact arithmetic (a standard deviation of 0
divides, the t of a perfect r, a line of Y on constant X, the six lines
where Sxy = 0, the deleted residual of three points, which leaves no degree
of freedom) is written as Absent.

Figures (as the report prints them; X predicted, Y observed):
- the least-squares line Y = a + b X: a, b and their SDs, MSE, r, t of r;
- the six lines of Isobe et al. (1990): intercepts, slopes and their SDs;
- the mean bias mean(Y - X) and its paired t;
- Kleijnen's X - Y on X + Y and Bland and Altman's X - Y on (X + Y) / 2:
  beta0 and beta1 with their SDs;
- the deviation analysis, X - Y on X: a and b with their SDs;
- the residue table: Y Pred, Residue, RStdtRes and DFFITS of every row
  (of a sample of rows and every moved row when n > 30);
- the residue regression's intercept, 0 for every least-squares line whose
  fitted values spread (the residues are orthogonal to them and sum to 0).
Each figure also carries what forming it in doubles from the values as
read cannot avoid (see ols: the rounding of the differences and sums the
difference regressions are fitted to, and of the residuals that MSE,
the SDs, t of r and the deleted residuals are formed from; 0 for the
figures of an exact line, which follow from the line), and each intercept
the first-order rounding that the values as read leave it (the slope's
rounding times |mean of the abscissa| and the points' own), which bounds an
SD printed for an intercept the values do not fix.
For the median line (least absolute deviations): the least sum of absolute
deviations over the lines through two points (the optimum is taken at such
a line), printed as its mean; where one line alone attains it (within the
rounding of the residuals), its a and b and the Y Pred and Residue of every
row.

Writes app/tests/core/reference/exact_family_cases.inc; with
--write-datasets DIR also every case as a .KVE dataset (the option lines of
examples/crop_yield.KVE, every section ticked) in DIR, to run a build on
the corpus from the command line.
Run from anywhere: /usr/bin/python3 tools/oracles/exact_family.py
"""
import argparse
import math
import os
import random
import re
from decimal import Decimal, getcontext
from fractions import Fraction as Q

getcontext().prec = 60

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TABLE = os.path.join(ROOT, "app", "tests", "core", "reference", "exact_family_cases.inc")
SAMPLE = os.path.join(ROOT, "examples", "crop_yield.KVE")

U = Q(1, 2 ** 53)   # the unit roundoff
ALL_ROWS = 30       # up to this n every row of the residue table is checked
MAGNITUDES = [(Q(1), "1"), (Q(1000), "1e3"), (Q(10 ** 6), "1e6"), (Q(10 ** 8), "1e8"), (Q(16 * 10 ** 8), "1.6e9")]


# ---------------------------------------------------------------------------
# Decimals.

def text(v, places):
    """The decimal v (a Fraction with a finite decimal form) written with at
    least `places` decimals and as many more as it needs."""
    if v < 0:
        return "-" + text(-v, places)
    p = places
    while (v * 10 ** p).denominator != 1:
        p += 1
        if p > 40:
            raise ValueError("not a finite decimal: %r" % v)
    whole = v * 10 ** p
    digits = str(whole.numerator).rjust(p + 1, "0")
    return digits[:-p] + "." + digits[-p:] if p else digits


def rounded(v, places):
    """v rounded to `places` decimals (half away from zero), as a Fraction."""
    whole = math.floor(abs(v) * 10 ** places + Q(1, 2))
    return (-1 if v < 0 else 1) * Q(whole, 10 ** places)


def typed(texts):
    return [Q(t) for t in texts]


def as_read(texts):
    return [Q(float(t)) for t in texts]


# ---------------------------------------------------------------------------
# Square roots at the end, in 60 digits.

def dec(q):
    return Decimal(q.numerator) / Decimal(q.denominator) if isinstance(q, Q) else Decimal(q)


def root(q):
    d = dec(q)
    if d < 0:
        return None
    return d.sqrt()


def num(v):
    """A figure as a float; None (does not exist) stays None."""
    if v is None:
        return None
    return float(v)


# ---------------------------------------------------------------------------
# The least-squares line of v on w.
#
# Besides the exact figures, each fit carries two roundings:
# - reading: how far the rounding of the values as read (ew, ev per point)
#   can move the intercept, to first order: the slope moves by
#   sum(|dw| ev + |dv - 2 b dw| ew) / Sww, which the intercept takes times
#   |mean w|, and the points' own rounding moves it by their mean. It bounds
#   an SD printed for an intercept that the values do not fix.
# - computing: what forming the figures in doubles from the values as read
#   cannot avoid. A coordinate formed from them (X - Y, X + Y) carries the
#   rounding of that step (fw, fv per point: u |value|; none for X and Y as
#   read). A residual carries that and the rounding of forming it, about
#   the means, (v - mean v) - b (w - mean w), or from its own terms,
#   v - (a + b w), whichever is less: u (2 |dv| + 3 |b dw|) or
#   u (|v| + |a| + 2 |b w|): delta_i. (About the means where the points lie
#   far from zero; from its own terms for points near zero beside a far
#   one, whose residual formed there would carry the rounding of values of
#   the far point's size.) The sum of squared residuals then carries the
#   relative rounding
#       rho = 2 sum |e_i| delta_i / SSE,
#   which MSE takes whole, an SD and a t value half. (To first order: a
#   residual that is zero within its rounding adds none.) The slope carries
#   sum(|dw| fv + |dv - 2 b dw| fw) / Sww and u (8 |b| + 4 sum |dw dv| / Sww)
#   (the slope rounding of the library's own bound), the intercept that
#   times |mean w| and the mean of fv + |b| fw.

def ols(w, v, reading=None, formed=None):
    n = len(w)
    mw, mv = sum(w) / n, sum(v) / n
    dw = [t - mw for t in w]
    dv = [t - mv for t in v]
    sww = sum(t * t for t in dw)
    if sww == 0:
        return None
    svv = sum(t * t for t in dv)
    swv = sum(s * t for s, t in zip(dw, dv))
    b = swv / sww
    a = mv - b * mw
    sse = svv - swv * swv / sww
    mse = sse / (n - 2)
    fit = {
        "a": a, "b": b, "sse": sse, "mse": mse,
        "siga": root(mse * (Q(1, n) + mw * mw / sww)),
        "sigb": root(mse / sww),
        "r": None, "t": None,
        "mw": mw, "mv": mv, "sww": sww,
    }
    if svv != 0:
        fit["r"] = dec(swv) / root(sww * svv)
        if sse != 0:
            t = root(swv * swv * (n - 2) / (sww * sse))
            fit["t"] = t if swv >= 0 else -t
    ew, ev = reading if reading else ([Q(0)] * n, [Q(0)] * n)
    fw, fv = formed if formed else ([Q(0)] * n, [Q(0)] * n)
    ab = abs(b)
    shift = sum(abs(s) * e + abs(t - 2 * b * s) * f for s, t, e, f in zip(dw, dv, ev, ew)) / sww
    fit["reading"] = float(shift * abs(mw) + sum(e + ab * f for e, f in zip(ev, ew)) / n)
    residuals = [t - b * s for s, t in zip(dw, dv)]
    fit["delta"] = [g + ab * f + U * min(2 * abs(t) + 3 * abs(b * s), abs(vv) + abs(a) + 2 * abs(b * ww))
                    for s, t, ww, vv, f, g in zip(dw, dv, w, v, fw, fv)]
    fit["rho"] = 2 * sum(abs(e) * d for e, d in zip(residuals, fit["delta"])) / sse if sse else Q(0)
    db = (sum(abs(s) * g + abs(t - 2 * b * s) * f for s, t, f, g in zip(dw, dv, fw, fv)) / sww
          + U * (8 * ab + 4 * sum(abs(s * t) for s, t in zip(dw, dv)) / sww))
    fit["computing b"] = db
    fit["computing a"] = db * abs(mw) + sum(g + ab * f for f, g in zip(fw, fv)) / n + 2 * U * (abs(mv) + abs(b * mw))
    return fit


def rounding(values):
    """u |v| each: the rounding of a value as read, or of the one step that
    formed it from values as read."""
    return [U * abs(v) for v in values]


# ---------------------------------------------------------------------------
# The six lines (Isobe, Feigelson, Akritas and Babu 1990), as Reg_Slopes
# forms them, in 60 digits: b1 and b2 and the sums of the variances are
# rational; b3 .. b6 need square roots. The orthogonal line's intercept
# takes the influence of its slope as the paper has it,
# gam2 (t1 + b1^2 t2) n xbar / b1, with the sign of b1 (as the library
# does; Sqr(b1^2) alone would drop it for falling lines).

def six_lines(x, y):
    n = len(x)
    mx, my = sum(x) / n, sum(y) / n
    dx = [t - mx for t in x]
    dy = [t - my for t in y]
    sxx = sum(t * t for t in dx)
    syy = sum(t * t for t in dy)
    sxy = sum(s * t for s, t in zip(dx, dy))
    if sxx == 0 or syy == 0 or sxy == 0:
        return None
    sgn = 1 if sxy > 0 else -1
    b1q, b2q = sxy / sxx, syy / sxy
    b1, b2 = dec(b1q), dec(b2q)
    b3 = (b1 * b2 - 1 + ((1 + b1 * b1) * (1 + b2 * b2)).sqrt()) / (b1 + b2)
    b4 = (b2 - 1 / b1 + sgn * (4 + (b2 - 1 / b1) ** 2).sqrt()) / 2
    b5 = sgn * (b1 * b2).sqrt()
    b6 = (b1 + b2) / 2
    slopes = [b1, b2, b3, b4, b5, b6]
    intercepts = [dec(my) - dec(mx) * s for s in slopes]
    gam1 = b3 / ((b1 + b2) * ((1 + b1 * b1) * (1 + b2 * b2)).sqrt())
    gam2 = b4 / (4 * b1 * b1 + (b1 * b2 - 1) ** 2).sqrt()
    r1 = [t - b1q * s for s, t in zip(dx, dy)]
    r2 = [t - b2q * s for s, t in zip(dx, dy)]
    sum1 = sum((s * r) ** 2 for s, r in zip(dx, r1))
    sum2 = sum((t * r) ** 2 for t, r in zip(dy, r2))
    sum3 = sum(s * t * p * q for s, t, p, q in zip(dx, dy, r1, r2))
    cov = dec(sum3 / (b1q * sxx * sxx))
    v1 = dec(sum1 / (sxx * sxx))
    v2 = dec(sum2 / (sxy * sxy))
    variances = [
        v1, v2,
        gam1 ** 2 * ((1 + b2 * b2) ** 2 * v1 + 2 * (1 + b1 * b1) * (1 + b2 * b2) * cov + (1 + b1 * b1) ** 2 * v2),
        gam2 ** 2 * (v1 / (b1 * b1) + 2 * cov + b1 * b1 * v2),
        (b2 * v1 / b1 + 2 * cov + b1 * v2 / b2) / 4,
        (v1 + 2 * cov + v2) / 4,
    ]
    N, X = Decimal(n), dec(mx)
    sums = [Decimal(0)] * 6
    for s, t, p, q in zip(dx, dy, r1, r2):
        ds, dt = dec(s), dec(t)
        t1, t2 = dec(p * s / sxx), dec(q * t / sxy)
        terms = [
            dec(p * (1 - n * mx * s / sxx)),
            dec(q * (1 - n * mx * t / sxy)),
            ((1 + b1 * b1) * t2 + (1 + b2 * b2) * t1) * gam1 * X * N - dt + b3 * ds,
            (b1 * b1 * t2 + t1) * gam2 * X * N / b1 - dt + b4 * ds,
            (t1 * (b2 / b1).sqrt() + t2 * (b1 / b2).sqrt()) / 2 * N * X - dt + b5 * ds,
            (t1 + t2) / 2 * N * X - dt + b6 * ds,
        ]
        sums = [acc + term * term for acc, term in zip(sums, terms)]
    # The relative rounding of the residual sums of both OLS lines, formed
    # about the means in doubles (see ols).
    rho = Q(0)
    for slope, residuals in ((b1q, r1), (b2q, r2)):
        total = sum(r * r for r in residuals)
        if total:
            rho = max(rho, 2 * sum(abs(r) * U * (2 * abs(t) + 3 * abs(slope * s))
                                   for s, t, r in zip(dx, dy, residuals)) / total)
    lines = []
    for j in range(6):
        lines.append({
            "a": intercepts[j], "b": slopes[j],
            "siga": sums[j].sqrt() / N,
            "sigb": variances[j].sqrt() if variances[j] >= 0 else None,
            "rho": rho,
        })
    return lines


# ---------------------------------------------------------------------------
# The figures of one case: (key, exact value, computing tolerance, reading
# rounding of an intercept).

def times(value, factor):
    """A tolerance: |value| times a relative rounding (none for a value
    that is not finite)."""
    if value is None or (isinstance(value, Decimal) and not value.is_finite()):
        return 0.0
    return float(abs(dec(value)) * dec(factor))


def lsm_figures(case):
    xs, ys = case["x"], case["y"]
    on_typed = case["basis"] == "typed"
    x = typed(xs) if on_typed else as_read(xs)
    y = typed(ys) if on_typed else as_read(ys)
    rx, ry = as_read(xs), as_read(ys)   # the values as read, for the rounding
    n = len(x)
    figures = []

    def put(key, value, computing=0.0, rounding=0.0):
        # On the decimals as typed the line is decided: its figures are
        # exact, whatever forming them in doubles would leave.
        figures.append((key, num(value), 0.0 if on_typed else float(computing), rounding))

    def estimates(prefix, names, f):
        a, sa, b, sb = names
        if f is None:
            for key in names:
                put(prefix + key, None)
            return
        put(prefix + a, f["a"], f["computing a"], f["reading"])
        put(prefix + sa, f["siga"], times(f["siga"], f["rho"] / 2), f["reading"])
        put(prefix + b, f["b"], f["computing b"])
        put(prefix + sb, f["sigb"], times(f["sigb"], f["rho"] / 2))

    fit = ols(x, y, (rounding(rx), rounding(ry)))
    if case["method"] == "LSM":
        estimates("", ("a", "SD a", "b", "SD b"), fit)
        put("MSE", fit["mse"] if fit else None, times(fit["mse"], fit["rho"]) if fit else 0.0)
        put("r", fit["r"] if fit else None)
        put("t of r", fit["t"] if fit else None, times(fit["t"], fit["rho"] / 2) if fit else 0.0)
        lines = six_lines(x, y) if fit else None
        for j in range(6):
            line = lines[j] if lines else None
            prefix = "line %d " % (j + 1)
            if line is None:
                for key in ("a", "SD a", "b", "SD b"):
                    put(prefix + key, None)
                continue
            put(prefix + "a", line["a"], fit["computing a"], fit["reading"])
            put(prefix + "SD a", line["siga"], times(line["siga"], line["rho"] / 2), fit["reading"])
            put(prefix + "b", line["b"], fit["computing b"])
            put(prefix + "SD b", line["sigb"], times(line["sigb"], line["rho"] / 2))
    else:
        put("t of r", fit["t"] if fit else None, times(fit["t"], fit["rho"] / 2) if fit else 0.0)

    # The mean bias and its paired t: the differences Y - X formed in
    # doubles carry u |Y - X| each.
    d = [b - a for a, b in zip(x, y)]
    md = sum(d) / n
    vd = sum((t - md) ** 2 for t in d) / (n - 1)
    fd = rounding([b - a for a, b in zip(rx, ry)])
    put("MB", md, sum(fd) / n)
    if vd != 0:
        rho = 2 * sum(abs(t - md) * f for t, f in zip(d, fd)) / ((n - 1) * vd)
        t = dec(md) / root(vd / n)
        put("paired t", t, times(t, rho / 2 + ((sum(fd) / n) / abs(md) if md else 0)))
    else:
        put("paired t", None)

    # The difference regressions: their coordinates carry the reading of
    # both values, and the step that forms them.
    diff = [a - b for a, b in zip(x, y)]
    total = [a + b for a, b in zip(x, y)]
    both = [U * (abs(a) + abs(b)) for a, b in zip(rx, ry)]
    fdiff, ftotal = rounding([a - b for a, b in zip(rx, ry)]), rounding([a + b for a, b in zip(rx, ry)])
    kleijnen = ols(total, diff, (both, both), (ftotal, fdiff))
    estimates("Kleijnen ", ("b0", "SD b0", "b1", "SD b1"), kleijnen)
    average = ols([t / 2 for t in total], diff, ([t / 2 for t in both], both), ([t / 2 for t in ftotal], fdiff))
    estimates("Bland-Altman ", ("b0", "SD b0", "b1", "SD b1"), average)
    deviation = ols(x, diff, (rounding(rx), both), ([Q(0)] * n, fdiff))
    estimates("deviation ", ("a", "SD a", "b", "SD b"), deviation)

    cells = []
    if case["method"] == "LSM":
        # The residues are orthogonal to the fitted values and sum to 0;
        # formed in doubles they carry delta_i each, which moves the
        # intercept of their line by their mean and by the mean of the
        # fitted values times the rounding of its slope.
        if fit and fit["b"] != 0:
            mp = fit["mv"]
            dp = [fit["b"] * (t - fit["mw"]) for t in x]
            spp = sum(t * t for t in dp)
            slack = sum(fit["delta"]) / n + abs(mp) * sum(abs(t) * e for t, e in zip(dp, fit["delta"])) / spp
            put("residue regression a", 0, slack)
        else:
            put("residue regression a", None)
        cells = residue_cells(case, x, y, fit)
    return figures, cells


def rows_checked(case, n):
    if n <= ALL_ROWS:
        return list(range(1, n + 1))
    step = max(1, n // 10)
    rows = set(range(1, n + 1, step)) | {1, 2, n} | set(case.get("moved", ()))
    return sorted(rows)


def residue_cells(case, x, y, fit):
    """(row, column, exact value, computing tolerance) of the residue table."""
    n = len(x)
    rows = rows_checked(case, n)
    rx, ry = as_read(case["x"]), as_read(case["y"])
    cells = []
    if fit is None:
        for i in rows:
            for column in ("Y Pred.", "Residue", "RStdtRes", "DFFITS"):
                cells.append((i, column, None, 0.0))
        return cells
    on_typed = case["basis"] == "typed"
    a, b, sse, mx, sxx, rho = fit["a"], fit["b"], fit["sse"], fit["mw"], fit["sww"], fit["rho"]
    # The deleted residuals on the decimals as typed: a row whose removal
    # leaves an exact line there has q = 0.
    tfit = ols(typed(case["x"]), typed(case["y"]))
    for i in rows:
        xi, yi = x[i - 1], y[i - 1]
        pred = a + b * xi
        e = yi - pred
        h = Q(1, n) + (xi - mx) ** 2 / sxx
        q = (1 - h) * sse - e * e
        tx, ty = Q(case["x"][i - 1]), Q(case["y"][i - 1])
        te = ty - tfit["a"] - tfit["b"] * tx
        th = Q(1, n) + (tx - tfit["mw"]) ** 2 / tfit["sww"]
        on_line = (1 - th) * tfit["sse"] - te * te == 0
        if on_line:
            q = Q(0)
        delta = 0 if on_typed else fit["delta"][i - 1]
        if n == 3:
            rstudent = dffits = None
        elif on_line and te != 0:
            # Off the line of the others, which have no scatter about it:
            # e over no scatter at all (R's rstudent gives Inf).
            rstudent = dffits = Decimal("Infinity") if te > 0 else Decimal("-Infinity")
        else:
            rstudent = dec(e) * root((n - 3) / q) if q > 0 else Decimal(0)
            dffits = root(h / (1 - h)) * rstudent if h != 1 else None
        # R-student carries the rounding of e and of q. For a point that
        # takes at least half of SSE, q is (1 - h) times the residual sum of
        # squares of the line fitted without it, which carries the rounding
        # of that line's own residuals; otherwise q = (1 - h) SSE - e^2
        # carries the rounding of SSE and of e^2. A point of leverage over
        # 1/2 has e = (1 - h) d, with 1 - h from the others' Sxx and d its
        # residual from their line, which carries the point's own rounding.
        relative = 0
        if q > 0 and e != 0 and not on_typed and rstudent is not None and rstudent.is_finite():
            far = h > Q(1, 2) and n > 3
            if far or q <= (1 - h) * sse / 2:
                others = ols([t for k, t in enumerate(x) if k != i - 1], [t for k, t in enumerate(y) if k != i - 1],
                             (rounding([t for k, t in enumerate(rx) if k != i - 1]),
                              rounding([t for k, t in enumerate(ry) if k != i - 1])))
                d = e / (1 - h) if far else e
                relative = delta / abs(d) + others["rho"] / 2 + (8 if far else 4) * U
            else:
                relative = delta / abs(e) + ((1 - h) * rho * sse + 2 * abs(e) * delta) / (2 * q)
        cells += [(i, "Y Pred.", num(pred), float(delta + U * (abs(fit["mv"]) + abs(b * (xi - mx))))),
                  (i, "Residue", num(e), float(delta)),
                  (i, "RStdtRes", num(rstudent), times(rstudent, relative)),
                  (i, "DFFITS", num(dffits), times(dffits, relative))]
    return cells


def two_point_lines(x, y):
    """(sum of absolute residuals, a, b) of every line through two points
    of different x."""
    lines = []
    for i in range(len(x)):
        for j in range(i + 1, len(x)):
            if x[i] == x[j]:
                continue
            b = (y[j] - y[i]) / (x[j] - x[i])
            a = y[i] - b * x[i]
            lines.append((sum(abs(v - a - b * w) for w, v in zip(x, y)), a, b))
    return lines


def lad_figures(case):
    """The least sum of absolute deviations over the lines through two
    points of different x, on the doubles as read, and the line when one
    alone attains it (or, where rounding leaves several, the one line of
    three or more points typed on it)."""
    x, y = as_read(case["x"]), as_read(case["y"])
    n = len(x)
    candidates = two_point_lines(x, y)
    best, a0, b0 = min(candidates)
    # Lines whose sums differ from the least by less than the rounding of
    # their residuals (4 u (|y| + |b x| + |a|) each) are optimal within
    # rounding: a line through a far point and a near one tilts by 1e-16
    # and gains 1e-15 on the near points. The line counts as the one
    # optimum only where every such line has its digits.
    u = Q(1, 2 ** 53)
    tolerance = sum(4 * u * (abs(v) + abs(b0 * w) + abs(a0)) for w, v in zip(x, y))
    near = [(a, b) for s, a, b in candidates if s <= best + tolerance]
    unique = all(abs(a - a0) <= Q(1, 10 ** 7) and abs(b - b0) <= Q(1, 10 ** 7) for a, b in near)
    figures = [("Absolute Deviation", num(best / n), 0.0, 0.0)]
    cells = []
    if unique:
        a, b = a0, b0
        figures += [("Estimate a", num(a), 0.0, 0.0), ("Estimate b", num(b), 0.0, 0.0)]
        for i in range(1, n + 1):
            pred = a + b * x[i - 1]
            cells += [(i, "Y Pred.", num(pred), 0.0), (i, "Residue", num(y[i - 1] - pred), 0.0)]
        return figures, cells
    # Where rounding leaves several lines optimal, three or more points
    # typed on one line (beside an outlier) make the decimals' optimum the
    # line: the one line through them, to within the rounding of forming
    # a + b x and y - (a + b x) from the values as read.
    tx, ty = typed(case["x"]), typed(case["y"])
    typed_lines = two_point_lines(tx, ty)
    least = min(total for total, _, _ in typed_lines)
    lines = {(a, b) for total, a, b in typed_lines if total == least}
    if len(lines) == 1:
        a, b = next(iter(lines))
        on = sum(1 for w, v in zip(tx, ty) if v == a + b * w)
        if on >= 3:
            figures += [("Estimate a", num(a), 0.0, 0.0), ("Estimate b", num(b), 0.0, 0.0)]
            for i in range(1, n + 1):
                pred = a + b * tx[i - 1]
                slack = float(4 * u * (abs(y[i - 1]) + abs(b * x[i - 1]) + abs(a)))
                cells += [(i, "Y Pred.", num(pred), slack), (i, "Residue", num(ty[i - 1] - pred), slack)]
    return figures, cells


# ---------------------------------------------------------------------------
# The datasets.

R = random.Random(20260152)
CASES = []


def add(name, shape, magnitude, xs, ys, basis, method="LSM", moved=()):
    assert len(xs) == len(ys) >= 3
    CASES.append({"name": "%s, n = %d" % (name, len(xs)), "shape": shape, "magnitude": magnitude, "x": list(xs),
                  "y": list(ys), "basis": basis, "method": method, "moved": list(moved)})


def spread_of(m):
    """How far apart values near m lie in the data people have: half the
    value near 1, a fifth near 1e3, a thousand units (timestamps, money) or
    a percent beyond."""
    if m <= 1000:
        return m / 2 if m == 1 else m / 5
    return Q(1000) if R.random() < 0.5 else m / 100


def predictions(m, n, places, width=None):
    """n distinct X near m with `places` decimals, in no order, within
    `width` of m (spread_of(m) when not given)."""
    width = width or spread_of(m)
    assert 2 * width * 10 ** places >= 4 * n, "too few decimals for %d distinct values" % n
    seen, xs = set(), []
    while len(xs) < n:
        v = rounded(m + width * Q(R.randint(-10 ** 6, 10 ** 6), 10 ** 6), places)
        if v not in seen:
            seen.add(v)
            xs.append(v)
    return xs


def ordinary():
    for m, label in MAGNITUDES:
        for n in (R.choice([5, 8, 12]), R.choice([15, 25])):
            places = R.choice([2, 3, 4])
            width = spread_of(m)
            xs = predictions(m, n, places, width)
            slope = R.choice([Q(1), Q(9, 10), Q(11, 10)])
            ys = [rounded(slope * v + width * Q(R.randint(-150, 150), 1000), places) for v in xs]
            add("ordinary data near %s" % label, "ordinary", label, [text(v, places) for v in xs],
                [text(v, places) for v in ys], "read")
    for m, label, n, places in ((MAGNITUDES[4][0], "1.6e9", 1000, 2), (MAGNITUDES[0][0], "1", 200, 4)):
        width = spread_of(m)
        xs = predictions(m, n, places, width)
        ys = [rounded(v + width * Q(R.randint(-200, 200), 1000), places) for v in xs]
        add("ordinary data near %s" % label, "ordinary", label, [text(v, places) for v in xs],
            [text(v, places) for v in ys], "read")


SLOPES = [Q(1), Q(2), Q(1, 2), Q(-3, 10), Q(5, 4), Q("2345.678")]
INTERCEPTS = [Q(0), Q("0.13"), Q("-12.25"), Q(3000)]


def line_name(slope, intercept):
    sign = "-" if intercept < 0 else "+"
    return "Y = %s X %s %s" % (text(slope, 0), sign, text(abs(intercept), 0))


def exact_lines():
    sizes = [3, 4, 5, 7, 10, 12, 20, 25]
    for k, (m, label) in enumerate(MAGNITUDES):
        for j, slope in enumerate(SLOPES):
            intercept = INTERCEPTS[(j + k) % len(INTERCEPTS)]
            places = 2 + (j + k) % 3
            n = sizes[(3 * j + k) % len(sizes)]
            xs = predictions(m, n, places)
            ys = [slope * v + intercept for v in xs]
            add("exact line %s near %s" % (line_name(slope, intercept), label), "exact line", label,
                [text(v, places) for v in xs], [text(v, places) for v in ys], "typed")
    xs = predictions(MAGNITUDES[3][0], 500, 3)
    add("exact line %s near 1e8" % line_name(Q(1, 2), Q("0.13")), "exact line", "1e8",
        [text(v, 3) for v in xs], [text(Q(1, 2) * v + Q("0.13"), 3) for v in xs], "typed")


def constant_biases():
    biases = [Q("0.25"), Q("0.07"), Q("-3.5"), Q(0), Q("12.125"), Q("-0.0001")]
    for k, (m, label) in enumerate(MAGNITUDES):
        for j in range(2):
            c = biases[(2 * k + j) % len(biases)]
            places = 2 + (k + j) % 3
            n = [4, 6, 9, 16, 30][(k + 2 * j) % 5]
            ys = predictions(m, n, places)
            add("constant bias X = Y %s %s near %s" % ("-" if c < 0 else "+", text(abs(c), 0), label),
                "constant bias", label, [text(v + c, places) for v in ys], [text(v, places) for v in ys], "typed")
    ys = predictions(MAGNITUDES[2][0], 300, 2)
    add("constant bias X = Y + 0.25 near 1e6", "constant bias", "1e6", [text(v + Q("0.25"), 2) for v in ys],
        [text(v, 2) for v in ys], "typed")


def moved_lines():
    lines = [(Q(3, 2), Q(3)), (Q(2), Q("0.13")), (Q(1, 2), Q("-12.25")), (Q(5, 4), Q(3000)), (Q(-3, 10), Q(0)),
             (Q(1), Q("0.25"))]
    for k, (m, label) in enumerate(MAGNITUDES):
        for moves in (1, 1, 2):
            slope, intercept = lines[(k + moves + R.randint(0, 5)) % len(lines)]
            places = R.choice([2, 3])
            n = R.choice([6, 10, 15, 25])
            xs = predictions(m, n, places)
            ys = [slope * v + intercept for v in xs]
            rows = R.sample(range(1, n + 1), moves)
            for i, row in enumerate(rows):
                ys[row - 1] += Q(1, 100) if i == 0 else Q(-1, 100)
            what = "one point" if moves == 1 else "two points"
            add("%s moved by 0.01 off %s near %s" % (what, line_name(slope, intercept), label),
                "one moved" if moves == 1 else "two moved", label, [text(v, places) for v in xs],
                [text(v, places) for v in ys], "read", moved=rows)
    # The line y = 1.5 x + 3 at 100 points, one moved.
    xs = predictions(Q(150), 100, 1)
    ys = [Q(3, 2) * v + 3 for v in xs]
    ys[36] += Q(1, 100)
    add("one point moved by 0.01 off Y = 1.5 X + 3 near 150", "one moved", "1e2", [text(v, 1) for v in xs],
        [text(v, 2) for v in ys], "read", moved=[37])


def constant_columns():
    for m, label in (MAGNITUDES[0], MAGNITUDES[2], MAGNITUDES[4]):
        n = R.choice([5, 8, 12])
        c = rounded(m + Q(R.randint(0, 999), 1000) * spread_of(m), 2)
        ys = predictions(m, n, 2)
        add("constant X near %s" % label, "constant X", label, [text(c, 2)] * n, [text(v, 2) for v in ys], "typed")
        xs = predictions(m, n, 3)
        add("constant Y near %s" % label, "constant Y", label, [text(v, 3) for v in xs], [text(c, 2)] * n, "typed")


def median_lines():
    # Points 1e-3 off the line 2.5 + 3.25 x, and one far point on it.
    for far, label in ((Q(10 ** 8), "1e8"), (Q(10 ** 10), "1e10"), (Q(10 ** 12), "1e12"), (Q(10 ** 13), "1e13")):
        n = R.choice([9, 12, 15])
        start = Q(R.randint(100, 300), 100)
        xs = [start + k for k in range(n - 1)]
        ys = [Q(5, 2) + Q(13, 4) * v + Q(R.choice([-1, 1]), 1000) for v in xs]
        at = R.randint(0, n - 1)
        xs.insert(at, far)
        ys.insert(at, Q(5, 2) + Q(13, 4) * far)
        add("median line beside a far point at %s" % label, "median line", label, [text(v, 2) for v in xs],
            [text(v, 2) for v in ys], "read", method="LAD")
        if label in ("1e8", "1e13"):
            add("least squares beside a far point at %s" % label, "far point", label, [text(v, 2) for v in xs],
                [text(v, 2) for v in ys], "read")
    # Ordinary data with an outlier, and with ties.
    for m, label in (MAGNITUDES[0], MAGNITUDES[1]):
        n = R.choice([7, 11])
        width = spread_of(m)
        xs = predictions(m, n, 2, width)
        ys = [rounded(v + width * Q(R.randint(-100, 100), 1000), 2) for v in xs]
        ys[R.randrange(n)] += m
        xs[1] = xs[0]
        add("median line of data with an outlier near %s" % label, "median line", label, [text(v, 2) for v in xs],
            [text(v, 2) for v in ys], "read", method="LAD")


def steep_lines():
    """y = b (x - x0) + c at x = x0 + k / 1000, where reading x moves
    y - b x by R = b u |x0|: scattered by +-f R (alternating), f = 3, 10 and
    100, Y written with the decimals the scatter needs."""
    for x0, label, slope in ((Q(10 ** 6), "1e6", Q(10 ** 8)), (Q(10 ** 8), "1e8", Q(10 ** 6)),
                             (Q(16 * 10 ** 8), "1.6e9", Q(10 ** 5))):
        for f in (3, 10, 100):
            n = R.choice([10, 12, 16])
            xs = [x0 + Q(k, 1000) for k in range(n)]
            scatter = f * slope * U * x0
            places = max(2, 2 - math.floor(math.log10(float(scatter))))
            ys = [rounded(slope * (v - x0) + 5000 + scatter * (-1) ** k, places) for k, v in enumerate(xs)]
            add("steep line Y = %s (X - %s) + 5000 near %s, scatter %d times the rounding"
                % (text(slope, 0), text(x0, 0), label, f), "steep scatter", label, [text(v, 3) for v in xs],
                [text(v, places) for v in ys], "read")
    # A thousand points on a steep line far from zero.
    for f in (3, 10):
        xs = [Q("123456789.123") + Q(17, 1000) * i for i in range(1000)]
        slope, c = Q("1234.567"), Q(1, 2)
        scatter = f * U * (abs(slope * xs[0]) + abs(slope * xs[0] + c))
        places = 2 - math.floor(math.log10(float(scatter)))
        ys = [rounded(c + slope * v + scatter * (-1) ** i, places) for i, v in enumerate(xs)]
        add("steep line Y = 0.5 + 1234.567 X near 1.2e8, scatter %d times the rounding" % f, "steep scatter", "1e8",
            [text(v, 3) for v in xs], [text(v, places) for v in ys], "read")


def reported():
    """The datasets of the report that found the faults, as written there."""
    # An exact line far from zero: timestamps with two decimals, X = Y + 0.25.
    r = random.Random(3)
    ys = [Q(1702368000) + Q(k, 100) for k in sorted(r.randint(0, 60000) for _ in range(50))]
    add("reported: timestamps X = Y + 0.25 near 1.7e9", "constant bias", "1.6e9",
        [text(v + Q(1, 4), 2) for v in ys], [text(v, 2) for v in ys], "typed")
    # Money-like amounts 100000001.00 .. 100000009.99, X = Y + 0.07.
    ys = [Q(10 ** 8) + Q(R.randint(100, 999), 100) for _ in range(25)]
    add("reported: money X = Y + 0.07 near 1e8", "constant bias", "1e8", [text(v + Q(7, 100), 2) for v in ys],
        [text(v, 2) for v in ys], "typed")
    # X = 2 Y + 0.13 near 1e8: the line of Y on X is Y = 0.5 X - 0.065.
    ys = [Q(5 * 10 ** 7) + Q(R.randint(0, 10 ** 7), 100) for _ in range(20)]
    add("reported: X = 2 Y + 0.13 near 1e8", "exact line", "1e8", [text(2 * v + Q(13, 100), 2) for v in ys],
        [text(v, 2) for v in ys], "typed")
    # The sample's 25 predictions on Y = 1.5 X + 3, row 1 at 220.96 (the
    # line gives 220.95).
    xs = ["145.3", "187.7", "152.7", "105.3", "164.6", "105.0", "169.6", "167.9", "167.4", "151.4", "123.4", "150.6",
          "123.4", "142.8", "148.5", "133.8", "176.9", "166.1", "156.7", "104.7", "143.1", "198.9", "198.7", "197.5",
          "183.2"]
    ys = [text(Q(3, 2) * Q(v) + 3, 2) for v in xs]
    ys[0] = "220.96"
    add("reported: row 1 moved off Y = 1.5 X + 3", "one moved", "1e2", xs, ys, "read", moved=[1])
    # The median line beside a point at 1e13.
    e = [-1, 1, -1, 1, -1, 1, 1, -1, 1, -1, -1, -1, 1, 1]
    xs = [Q(137, 100) + k for k in range(14)]
    ys = [Q(5, 2) + Q(13, 4) * v + Q(s, 1000) for v, s in zip(xs, e)]
    xs = [text(v, 2) for v in xs] + ["10000000000000"]
    ys = [text(v, 2) for v in ys] + ["32500000000002.5"]
    add("reported: median line beside a point at 1e13", "median line", "1e13", xs, ys, "read", method="LAD")
    # The same points fitted by least squares.
    add("least squares on the reported median-line set", "far point", "1e13", xs, ys, "read")
    # A median line typed as Y = 0.8 X + 0.13 with two decimals beside one
    # point lowered by 1,000,000, near X = 1e7 as reported and near 1,
    # 1e5 and 1e8.
    for start, label in ((1, "1"), (10 ** 5 + 1, "1e5"), (10 ** 7 + 1, "1e7"), (10 ** 8 + 1, "1e8")):
        xs = [Q(start + k) for k in range(10)]
        ys = [Q(4, 5) * v + Q(13, 100) for v in xs]
        ys[-1] -= 10 ** 6
        add("reported: median line Y = 0.8 X + 0.13 beside a point lowered by 1e6, X from %d" % start, "median line",
            label, [text(v, 0) for v in xs], [text(v, 2) for v in ys], "read", method="LAD")
    # Y = 2 X + 0.13 with row 5 moved by 0.01: its deleted residual is
    # infinite, the others lying on a line.
    xs = ["1.25", "2.5", "3.75", "4.1", "5.6", "6.35", "7.8", "8.05", "9.9", "10.45"]
    ys = [2 * Q(v) + Q(13, 100) for v in xs]
    ys[4] += Q(1, 100)
    add("reported: row 5 moved off Y = 2 X + 0.13", "one moved", "1", xs, [text(v, 2) for v in ys], "read", moved=[5])
    # Row 8 an outlier a million times the scatter.
    xs = ("31.53 40.88 34.9 39.41 40.71 30.31 32.35 36.75 46.3 40.11 31.47 36.87 43.41 45.02 30.08 41.66 43.93 "
          "40.91 35.63 42.97 30.24 41.93 36.53 38.47 35.35 33.39 32.78 42.04 48.84 30.97").split()
    ys = ("31.54 39.97 34.02 39.28 41.01 29.89 32.77 1000037.68 46.04 39.51 31.59 36.01 44.19 46 30.14 41.24 43.41 "
          "40.2 35.87 42.4 29.93 41.63 37.21 38.4 34.53 33.82 32.28 43.02 49.27 30.41").split()
    add("reported: row 8 an outlier a million times the scatter", "outlier", "1e6", xs, ys, "read", moved=[8])


def build_cases():
    reported()
    ordinary()
    exact_lines()
    constant_biases()
    moved_lines()
    constant_columns()
    median_lines()
    steep_lines()
    names = [c["name"] for c in CASES]
    assert len(set(names)) == len(names), "case names must differ"


# ---------------------------------------------------------------------------
# Output.

def number(v):
    if v is None:
        return "Absent"
    if math.isinf(v):
        return "std::numeric_limits<double>::infinity()" if v > 0 else "-std::numeric_limits<double>::infinity()"
    return repr(float(v))


def tolerance(v):
    """A tolerance to two significant digits, rounded up."""
    if v == 0:
        return "0"
    e = math.floor(math.log10(v)) - 1
    return "%de%d" % (math.ceil(v / 10 ** e), e)


def strings(values):
    return "{" + ", ".join('"%s"' % v for v in values) + "}"


def write_table():
    out = ["// Generated by tools/oracles/exact_family.py (exact rational arithmetic on the",
           "// decimals as typed or on the doubles as read; see the script). Do not edit:",
           "// run the script again instead.",
           "// {name, shape, magnitude, least absolute deviations, X, Y,",
           "//  {figure, exact value (Absent: none), what forming it in doubles leaves,",
           "//   what the values' rounding leaves an intercept},",
           "//  {row, column, exact value, what forming it in doubles leaves}}",
           "const FamilyCase kFamilyCases[] = {"]
    for case in CASES:
        figures, cells = lad_figures(case) if case["method"] == "LAD" else ([], [])
        more, more_cells = lsm_figures(case)
        figures += more
        cells += more_cells
        fig = ", ".join('{"%s", %s, %s, %s}' % (k, number(v), tolerance(c), tolerance(r)) for k, v, c, r in figures)
        cel = ", ".join('{%d, "%s", %s, %s}' % (i, c, number(v), tolerance(t)) for i, c, v, t in cells)
        out.append('    {"%s", "%s", "%s", %s,\n     %s,\n     %s,\n     {%s},\n     {%s}},'
                   % (case["name"], case["shape"], case["magnitude"], "true" if case["method"] == "LAD" else "false",
                      strings(case["x"]), strings(case["y"]), fig, cel))
    out.append("};")
    with open(TABLE, "w") as f:
        f.write("\n".join(out) + "\n")


def file_name(case):
    return re.sub(r"[^A-Za-z0-9.+-]+", "_", case["name"]).strip("_") + ".KVE"


def write_datasets(folder):
    with open(SAMPLE, newline="") as f:
        lines = f.read().split("\r\n")
    head = lines[:next(k for k, l in enumerate(lines) if l.startswith("N="))]
    os.makedirs(folder, exist_ok=True)
    for case in CASES:
        lad = case["method"] == "LAD"
        options = {"LSM": "False" if lad else "True", "WLSM": "False", "ROBUSTR": "True" if lad else "False"}
        own = [(l.split("=")[0] + "=" + options[l.split("=")[0]]) if l.split("=")[0] in options else l for l in head]
        rows = ['"%s",,"%s",,,,' % (x, y) for x, y in zip(case["x"], case["y"])]
        body = own + ["N=%d" % len(rows), "DATA:"] + rows
        with open(os.path.join(folder, file_name(case)), "w", newline="") as f:
            f.write("\r\n".join(body) + "\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--write-datasets", metavar="DIR", help="also write every case as a .KVE dataset into DIR")
    args = parser.parse_args()
    build_cases()
    write_table()
    if args.write_datasets:
        write_datasets(args.write_datasets)


if __name__ == "__main__":
    main()
