#!/usr/bin/python3
"""The figures of the report in exact arithmetic, for the data people build
to try a program: ordinary scattered data, exact lines typed in decimals
(lines of few digits and of a dozen), constant biases, one or two points
moved off an exact line by one to ten thousand units of their last decimal,
a constant column, a line beside one far point (the median line, and least
squares on the same points), a point far off the line of the others, a
point of leverage 1, differences X - Y far from zero, lines of slope near 0
far from zero, steep lines whose scatter is a few times the values' own
rounding, and twins of some (times 10 and 100, shifted, reordered), at
magnitudes from 1e-6 to 1e10. The datasets come from a seeded generator,
and a few are written out: the sets that showed the faults of an exact
line far from zero, of a point whose removal leaves a perfect line, of the
median line beside a far point and of the rounding that the report's other
lines take in.

Which numbers the figures are of. Values are read as the nearest doubles,
so data typed on an exact line (or with a constant difference, or with a
constant column) lie on it only within their rounding: for those the
figures are those of the decimals as typed (the line they define, with no
scatter about it), as the generator built them. Every other dataset is
taken as the doubles it is read as (Fraction(float(text))). The deleted
residual of a row whose removal leaves an exact line as typed (the moved
point of a line with one point moved) has q = (1 - h) SSE - e^2 = 0 on the
decimals as typed: infinite where the point is off the others' line, else
the residual diagnostics' "otherwise 0". So has a row of data taken as
read that takes most of SSE where the others lie on a line within their
rounding (a line passes within the reading error of each of them) and all
the points do not: the values as read do not fix the others' scatter, and
the point lies off every line they admit. A point of leverage 1 has
neither a standardized nor a deleted residual: the fit without it does
not exist.

Everything is computed in rational arithmetic (fractions) from the sums
about the exact means; square roots are taken last, in decimal arithmetic
with 60 digits (the six symmetrical lines need some inside their
formulas), and the distributions of the tests (Student's t, F with 2
degrees of freedom, chi-square quantiles) with mpmath at 40 digits. A
figure that does not exist in exact arithmetic (a standard deviation of 0
divides, the t of a perfect r, a line of Y on constant X, the six lines
where Sxy = 0, the deleted residual of three points, which leaves no
degree of freedom) is written as Absent; a test whose statistic is
infinite has P 0. A probability prints as the report prints it: one unit
of its last place more where it would print as 0.

Figures (as the report prints them; X predicted, Y observed):
- the regression: a, b and their SDs, MSE and its root, r, r^2 and its
  adjusted value, the resistant r^2 (1 - (median |e| / median |Y - mean Y|)^2)
  and its adjusted value, and Chi^2 (the residual sum of squares);
- the parameter tests: t of r, a = 0, b = 0 and b = 1 with their P, and
  the joint F of a = 0 and b = 1 of Dent and Blackie and of Mayer et al.
  with their P;
- the six lines of Isobe et al. (1990): intercepts, slopes and their SDs,
  and the P of a = 0 and of b = 1;
- the mean bias mean(Y - X) and its paired t with its P;
- Kleijnen's X - Y on X + Y and Bland and Altman's X - Y on (X + Y) / 2:
  beta0 and beta1 with their SDs, t and P, and Kleijnen's joint F and P;
- the deviation analysis, X - Y on X: a and b with their SDs, t and P, r^2,
  MSE, the mean deviation and its P, its confidence and prediction
  intervals (95 %), the variance and SD of the deviations, the root of
  their sum of squares, and the bounds of Freese (1960) and Reynolds
  (1984) under no, a constant and a proportional bias;
- the residue table: Deviation, Y Pred, Residue, SE Res, StdtRes,
  RStdtRes, Leverage, Cook's D and DFFITS of every row (of a sample of rows
  and every moved row when n > 30);
- the residue regression's intercept, 0 for every least-squares line whose
  fitted values spread (the residues are orthogonal to them and sum to 0).
Each figure also carries what forming it in doubles from the values as
read cannot avoid (see ols: the rounding of the residuals that MSE, the
SDs, the tests and the deleted residuals are formed from, and of the
slope; 0 for the figures of an exact line, which follow from the line),
and each intercept the first-order rounding that the values as read leave
it (the slope's rounding times |mean of the abscissa| and the points' own),
which bounds an SD printed for an intercept the values do not fix. The
differences and sums of X and Y are taken exactly, as the doubles as read
give them.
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

import mpmath

getcontext().prec = 60
mpmath.mp.dps = 40

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TABLE = os.path.join(ROOT, "app", "tests", "core", "reference", "exact_family_cases.inc")
SAMPLE = os.path.join(ROOT, "examples", "crop_yield.KVE")

U = Q(1, 2 ** 53)   # the unit roundoff
ALL_ROWS = 30       # up to this n every row of the residue table is checked
ALPHA = Q(5, 100)   # the deviation analysis's level (the sample's 95 %)
MAGNITUDES = [(Q(1, 10 ** 6), "1e-6"), (Q(1, 1000), "1e-3"), (Q(1), "1"), (Q(1000), "1e3"), (Q(10 ** 6), "1e6"),
              (Q(10 ** 8), "1e8"), (Q(16 * 10 ** 8), "1.6e9"), (Q(10 ** 10), "1e10")]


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


def digits_of(t):
    """The significant digits of a decimal as written."""
    d = t.lstrip("-").replace(".", "").lstrip("0")
    return max(len(d), 1)


def rounded(v, places):
    """v rounded to `places` decimals (half away from zero), as a Fraction."""
    whole = math.floor(abs(v) * 10 ** places + Q(1, 2))
    return (-1 if v < 0 else 1) * Q(whole, 10 ** places)


def places_at(m, places):
    """`places` decimals relative to the magnitude m: more below 1."""
    return places + (1 - math.floor(math.log10(m)) if m < 1 else 0)


def typed(texts):
    return [Q(t) for t in texts]


def as_read(texts):
    return [Q(float(t)) for t in texts]


# ---------------------------------------------------------------------------
# Square roots at the end, in 60 digits; distributions in mpmath.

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


INF = Decimal("Infinity")


def finite(v):
    return v is not None and (not isinstance(v, Decimal) or v.is_finite()) and not (
        isinstance(v, float) and math.isinf(v))


def t_p(t, df):
    """The two-sided P of Student's t with df degrees of freedom; 0 for an
    infinite t."""
    if t is None or df <= 0:
        return None
    if not finite(t):
        return Q(0)
    t = mpmath.mpf(str(t))
    return mpmath.betainc(mpmath.mpf(df) / 2, mpmath.mpf(1) / 2, 0, df / (df + t * t), regularized=True)


def t_density(t, df):
    t = mpmath.mpf(str(t))
    return mpmath.gamma((df + 1) / mpmath.mpf(2)) / (mpmath.sqrt(df * mpmath.pi) * mpmath.gamma(df / mpmath.mpf(2))) \
        * (1 + t * t / df) ** (-(df + 1) / mpmath.mpf(2))


def f2_p(f, df):
    """The upper tail of F with 2 and df degrees of freedom at f."""
    if f is None or df <= 0:
        return None
    if not finite(f):
        return Q(0)
    return (1 + 2 * mpmath.mpf(str(f)) / df) ** (-mpmath.mpf(df) / 2)


QUANTILES = {}


def solve(cdf, target, low, high):
    """x in [low, high] with cdf(x) = target, cdf increasing: bisection to
    far below the digits printed."""
    for _ in range(200):
        middle = (low + high) / 2
        if cdf(middle) < target:
            low = middle
        else:
            high = middle
    return (low + high) / 2


def t_quantile(p, df):
    """The t quantile of the deviation analysis's intervals, as the report
    defines it (STAT_TINV): the four-term expansion in 1/df about the normal
    quantile x (Cornish and Fisher; Hill 1970),
        x + sum_k x P_k(x^2) / (d_k df^k),
    evaluated exactly at the exact normal quantile. (The expansion is not
    the exact quantile: at 3 degrees of freedom it is off by some percent.)"""
    key = ("t", p, df)
    if key not in QUANTILES:
        target = mpmath.mpf(p.numerator) / p.denominator
        x = mpmath.sqrt(2) * mpmath.erfinv(2 * target - 1)
        terms = (((1, 1), 4), ((3, 16, 5), 96), ((-15, 17, 19, 3), 384), ((-945, -1920, 1482, 776, 79), 92160))
        value, power = x, mpmath.mpf(1)
        for coefficients, d in terms:
            power *= df
            value += x * sum(c * (x * x) ** k for k, c in enumerate(coefficients)) / (power * d)
        QUANTILES[key] = value
    return QUANTILES[key]


def chi2_quantile(p, df):
    key = ("chi2", p, df)
    if key not in QUANTILES:
        target = mpmath.mpf(p.numerator) / p.denominator
        k = mpmath.mpf(df) / 2
        cdf = lambda x: mpmath.gammainc(k, 0, x / 2, regularized=True)
        QUANTILES[key] = solve(cdf, target, mpmath.mpf(0), mpmath.mpf(df) * 10 + 100)
    return QUANTILES[key]


def printed_p(p):
    """A probability as the report prints it: one unit of its fifth decimal
    more where it would print as 0."""
    if p is None:
        return None
    p = float(p)
    return p + 1e-5 if p < 1e-5 else p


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
#   cannot avoid. A residual carries the rounding of forming it, about the
#   means, (v - mean v) - b (w - mean w), or from its own terms,
#   v - (a + b w), whichever is less: u (2 |dv| + 3 |b dw|) or
#   u (|v| + |a| + 2 |b w|): delta_i. (About the means where the points lie
#   far from zero; from its own terms for points near zero beside a far
#   one, whose residual formed there would carry the rounding of values of
#   the far point's size.) The sum of squared residuals then carries the
#   relative rounding
#       rho = 2 sum |e_i| delta_i / SSE,
#   which MSE takes whole, an SD and a t value half. (To first order: a
#   residual that is zero within its rounding adds none.) The slope carries
#   u (8 |b| + 4 sum |dw dv| / Sww) (the slope rounding of the library's own
#   bound), the intercept that times |mean w| and the rounding of the means.

def ols(w, v, reading=None):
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
        "n": n, "a": a, "b": b, "sse": sse, "mse": mse,
        "siga": root(mse * (Q(1, n) + mw * mw / sww)),
        "sigb": root(mse / sww),
        "r": None, "r2": None, "t": None,
        "mw": mw, "mv": mv, "sww": sww, "svv": svv, "swv": swv,
    }
    if svv != 0:
        fit["r"] = dec(swv) / root(sww * svv)
        fit["r2"] = swv * swv / (sww * svv)
        if sse != 0:
            t = root(swv * swv * (n - 2) / (sww * sse))
            fit["t"] = t if swv >= 0 else -t
        else:
            fit["t"] = INF if swv > 0 else -INF
    ew, ev = reading if reading else ([Q(0)] * n, [Q(0)] * n)
    ab = abs(b)
    shift = sum(abs(s) * e + abs(t - 2 * b * s) * f for s, t, e, f in zip(dw, dv, ev, ew)) / sww
    fit["reading"] = float(shift * abs(mw) + sum(e + ab * f for e, f in zip(ev, ew)) / n)
    fit["reading b"] = float(shift)
    residuals = [t - b * s for s, t in zip(dw, dv)]
    fit["residuals"] = residuals
    fit["delta"] = [U * min(2 * abs(t) + 3 * abs(b * s), abs(vv) + abs(a) + 2 * abs(b * ww))
                    for s, t, ww, vv in zip(dw, dv, w, v)]
    fit["rho"] = 2 * sum(abs(e) * d for e, d in zip(residuals, fit["delta"])) / sse if sse else Q(0)
    db = U * (8 * ab + 4 * sum(abs(s * t) for s, t in zip(dw, dv)) / sww)
    fit["computing b"] = db
    fit["computing a"] = db * abs(mw) + 2 * U * (abs(mv) + abs(b * mw))
    return fit


def rounding(values):
    """u |v| each: the rounding of a value as read."""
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
    if sxy * sxy == sxx * syy:
        # On an exact line the six lines are that line, with SDs of 0.
        b = sxy / sxx
        return [{"a": dec(my - b * mx), "b": dec(b), "siga": Decimal(0), "sigb": Decimal(0), "rho": Q(0)}] * 6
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
    if not finite(value):
        return 0.0
    return float(abs(dec(value)) * dec(factor))


def ratio(num_, den):
    """num / den, infinite with the sign of num where den is 0 (None where
    both are)."""
    if num_ is None or den is None:
        return None
    if den == 0:
        return None if num_ == 0 else (INF if num_ > 0 else -INF)
    return dec(num_) / dec(den)


class Figures:
    def __init__(self, on_typed):
        self.on_typed = on_typed
        self.items = []

    def put(self, key, value, computing=0.0, rounding=0.0, algorithm=0.0, read=False):
        # On the decimals as typed the line is decided: its figures are
        # exact, whatever forming them in doubles would leave; figures of
        # the doubles as read (`read`) keep it. What a published algorithm
        # of the report leaves (`algorithm`) stays.
        if isinstance(value, Decimal) and value.is_infinite():
            value = math.inf if value > 0 else -math.inf
        exact = self.on_typed and not read
        self.items.append((key, num(value), (0.0 if exact else float(computing)) + float(algorithm),
                           float(rounding)))

    def test(self, key, t, t_tolerance, df, read=False):
        """A t value and its two-sided P."""
        self.put(key, t, t_tolerance, read=read)
        p = t_p(t, df)
        tolerance = 0.0
        if finite(t) and t_tolerance:
            tolerance = float(2 * t_density(t, df) * mpmath.mpf(t_tolerance))
        self.put(key + " P", printed_p(p), tolerance, read=read)


    def estimates(self, prefix, names, f):
        a, sa, b, sb = names
        if f is None:
            for key in names:
                self.put(prefix + key, None)
            return
        self.put(prefix + a, f["a"], f["computing a"], f["reading"])
        self.put(prefix + sa, f["siga"], times(f["siga"], f["rho"] / 2), f["reading"])
        self.put(prefix + b, f["b"], f["computing b"], f["reading b"])
        self.put(prefix + sb, f["sigb"], times(f["sigb"], f["rho"] / 2), f["reading b"])

    def estimate_tests(self, prefix, names, f):
        """t and P of an intercept and of a slope being 0."""
        ta, tb = names
        if f is None:
            return
        df = f["n"] - 2
        for key, value, computing, sd in ((ta, f["a"], f["computing a"], f["siga"]),
                                          (tb, f["b"], f["computing b"], f["sigb"])):
            t = ratio(value, sd)
            tolerance = float((dec(computing) + abs(dec(value)) * dec(f["rho"] / 2)) / sd) if sd else 0.0
            self.test(prefix + key, t, tolerance, df)


def lsm_figures(case):
    xs, ys = case["x"], case["y"]
    on_typed = case["basis"] == "typed"
    x = typed(xs) if on_typed else as_read(xs)
    y = typed(ys) if on_typed else as_read(ys)
    rx, ry = as_read(xs), as_read(ys)   # the values as read, for the rounding
    n = len(x)
    F = Figures(on_typed)
    put = F.put

    fit = ols(x, y, (rounding(rx), rounding(ry)))
    if case["method"] == "LSM":
        F.estimates("", ("a", "SD a", "b", "SD b"), fit)
        regression_figures(F, fit, x, y)
        parameter_figures(F, fit, x, y)
        lines = six_lines(x, y) if fit else None
        for j in range(6):
            line = lines[j] if lines else None
            prefix = "line %d " % (j + 1)
            if line is None:
                for key in ("a", "SD a", "P a", "b", "SD b", "P b"):
                    put(prefix + key, None)
                continue
            put(prefix + "a", line["a"], fit["computing a"], fit["reading"])
            put(prefix + "SD a", line["siga"], times(line["siga"], line["rho"] / 2), fit["reading"])
            put(prefix + "b", line["b"], fit["computing b"], fit["reading b"])
            put(prefix + "SD b", line["sigb"], times(line["sigb"], line["rho"] / 2), fit["reading b"])
            # P of a = 0 and of b = 1, with n - 2 degrees of freedom.
            for key, value, sd, computing in (("P a", line["a"], line["siga"], fit["computing a"]),
                                              ("P b", line["b"] - 1, line["sigb"], fit["computing b"])):
                t = ratio(value, sd)
                tolerance = 0.0
                if finite(t) and sd:
                    tolerance = (dec(computing) + abs(value) * dec(line["rho"] / 2)) / sd
                    tolerance = float(2 * t_density(t, n - 2) * mpmath.mpf(str(tolerance)))
                put(prefix + key, printed_p(t_p(t, n - 2)), tolerance)
    else:
        put("t of r", fit["t"] if fit else None, times(fit["t"], fit["rho"] / 2) if fit else 0.0)

    # The mean bias and its paired t, on the differences Y - X: those of
    # the decimals as typed where they are one value (a constant bias,
    # which the report decides), else those of the doubles as read, which
    # an exact line does not decide.
    d = [b - a for a, b in zip(x, y)]
    read = on_typed and len(set(d)) > 1
    if read:
        d = [b - a for a, b in zip(rx, ry)]
    md = sum(d) / n
    vd = sum((t - md) ** 2 for t in d) / (n - 1)
    # Their mean is that of the doubles as read in every case.
    d_read = [b - a for a, b in zip(rx, ry)]
    md_read = sum(d_read) / n
    put("MB", md_read, 4 * U * abs(md_read), read=True)
    t = ratio(md, root(vd / n))
    F.test("paired t", t, times(t, 8 * U), n - 1, read=read)

    # The difference regressions on X - Y and X + Y.
    diff = [a - b for a, b in zip(x, y)]
    total = [a + b for a, b in zip(x, y)]
    both = [U * (abs(a) + abs(b)) for a, b in zip(rx, ry)]
    kleijnen = ols(total, diff, (both, both))
    F.estimates("Kleijnen ", ("b0", "SD b0", "b1", "SD b1"), kleijnen)
    F.estimate_tests("Kleijnen ", ("t b0", "t b1"), kleijnen)
    if kleijnen:
        ssd = sum(t * t for t in diff)
        if kleijnen["sse"] > 0:
            f_value = Q(n - 2, 2) * (ssd - kleijnen["sse"]) / kleijnen["sse"]
            tolerance = times(f_value, kleijnen["rho"] * ssd / (ssd - kleijnen["sse"]) + 8 * U) if ssd != kleijnen[
                "sse"] else 0.0
        else:
            f_value = INF if any(diff) else None
            tolerance = 0.0
        put("Kleijnen F", f_value, tolerance)
        put("Kleijnen F P", printed_p(f2_p(f_value, n - 2)),
            float(mpmath.mpf(tolerance) * (n - 2) * mpmath.mpf(1) / (n - 2) * 2 * (
                1 + 2 * mpmath.mpf(str(f_value)) / (n - 2)) ** (-mpmath.mpf(n) / 2)) if finite(f_value) else 0.0)
    average = ols([t / 2 for t in total], diff, ([t / 2 for t in both], both))
    F.estimates("Bland-Altman ", ("b0", "SD b0", "b1", "SD b1"), average)
    F.estimate_tests("Bland-Altman ", ("t b0", "t b1"), average)
    deviation = ols(x, diff, (rounding(rx), both))
    F.estimates("deviation ", ("a", "SD a", "b", "SD b"), deviation)
    F.estimate_tests("deviation ", ("t a", "t b"), deviation)
    deviation_figures(F, deviation, x, [-t for t in d], [-t for t in d_read], case, read)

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
    return F.items, cells


def regression_figures(F, fit, x, y):
    put = F.put
    n = len(x)
    if fit is None:
        for key in ("MSE", "Root MSE", "r", "r2", "Adj r2", "Resistant r2", "Adj Resistant r2", "Chi2"):
            put(key, None)
        return
    put("MSE", fit["mse"], times(fit["mse"], fit["rho"]))
    put("Root MSE", root(fit["mse"]), times(root(fit["mse"]), fit["rho"] / 2))
    put("Chi2", fit["sse"], times(fit["sse"], fit["rho"]))
    r2 = fit["r2"]
    if r2 is None:
        put("r", None)
        put("r2", None)
        put("Adj r2", None)
    else:
        # 1 - r^2 = SSE / Syy carries the rounding of SSE.
        tolerance = (1 - r2) * fit["rho"] + 4 * U
        put("r", fit["r"])
        put("r2", r2, tolerance)
        put("Adj r2", 1 - (1 - r2) * Q(n - 1, n - 2), tolerance * Q(n - 1, n - 2))
    # 1 - (median |e| / median |Y - mean Y|)^2; each |e| within delta_i.
    residuals = [abs(v - fit["a"] - fit["b"] * w) for w, v in zip(x, y)]
    spreads = [abs(v - fit["mv"]) for v in y]
    mr, md = median(residuals), median(spreads)
    if md == 0 or n < 4:
        put("Resistant r2", None if md == 0 else 1 - (mr / md) ** 2)
        put("Adj Resistant r2", None)
    else:
        rr2 = 1 - (mr / md) ** 2
        q = mr / md
        tolerance = 2 * q * (max(fit["delta"]) / md) + 2 * q * q * (4 * U * (abs(fit["mv"]) + max(map(abs, y))) / md)
        put("Resistant r2", rr2, tolerance)
        put("Adj Resistant r2", 1 - (1 - rr2) * Q(n - 1, n - 3), tolerance * Q(n - 1, n - 3))


def median(values):
    s = sorted(values)
    k = len(s)
    return s[k // 2] if k % 2 else (s[k // 2 - 1] + s[k // 2]) / 2


def parameter_figures(F, fit, x, y):
    """The tests of the parameters of the least-squares line."""
    n = len(x)
    if fit is None:
        F.put("t of r", None)
        F.put("t of r P", None)
        return
    F.test("t of r", fit["t"], times(fit["t"], fit["rho"] / 2), n - 2)
    F.estimate_tests("", ("t a", "t b"), fit)
    t1 = ratio(fit["b"] - 1, fit["sigb"])
    tolerance = float((dec(fit["computing b"]) + abs(dec(fit["b"] - 1)) * dec(fit["rho"] / 2)) / fit["sigb"]) \
        if fit["sigb"] else 0.0
    F.test("t b1", t1, tolerance, n - 2)
    # The joint F of a = 0 and b = 1: Q = sum (a + (b - 1) x)^2 over
    # s^2 = SSE / (n - 2).
    shifts = [fit["a"] + (fit["b"] - 1) * w for w in x]
    q = sum(t * t for t in shifts)
    if fit["sse"] == 0:
        dent = mayer = None if q == 0 else INF
        tolerance = 0.0
    else:
        s2 = fit["sse"] / (n - 2)
        dent, mayer = q * (n - 2) / (2 * n * s2), q / (2 * s2)
        dq = 2 * sum(abs(t) * (fit["computing a"] + fit["computing b"] * abs(w)) for t, w in zip(shifts, x))
        tolerance = fit["rho"] + (dq / q if q else 0)
    for key, value in (("Dent-Blackie F", dent), ("Mayer F", mayer)):
        F.put(key, value, times(value, tolerance) if finite(value) else 0.0)
        p_tolerance = 0.0
        if finite(value) and value:
            f = mpmath.mpf(str(float(value)))
            p_tolerance = float(2 / mpmath.mpf(n - 2) * (n - 2) / 2 * (1 + 2 * f / (n - 2)) ** (-mpmath.mpf(n) / 2)
                                * mpmath.mpf(times(value, tolerance)))
        F.put(key + " P", printed_p(f2_p(value, n - 2)), p_tolerance)


def deviation_figures(F, fit, x, diff, diff_read, case, read):
    """The rest of the deviation analysis of D = X - Y: the figures of its
    line, and those of the deviations themselves, `diff` (of the doubles as
    read where `read`; their spread that of the decimals as typed where
    those are one value, which the report decides), their mean and sum of
    squares those of the doubles as read, `diff_read`."""
    put = lambda key, value, computing=0.0, rounding=0.0, algorithm=0.0, of_line=False: F.put(
        key, value, computing, rounding, algorithm, read=read and not of_line)
    n = len(x)
    md = sum(diff) / n
    vd = sum((t - md) ** 2 for t in diff) / (n - 1)
    mean_read = sum(diff_read) / n
    if fit is None:
        put("deviation r2", None)
        put("deviation MSE", None)
    else:
        constant = vd == 0
        put("deviation r2", None if constant else fit["r2"],
            0.0 if constant or fit["r2"] is None else (1 - fit["r2"]) * fit["rho"] + 4 * U, of_line=True)
        put("deviation MSE", fit["mse"], times(fit["mse"], fit["rho"]), of_line=True)
    se = root(vd / n)
    t = ratio(md, se)
    F.put("mean deviation", mean_read, 4 * U * abs(mean_read), read=True)
    put("mean deviation P", printed_p(t_p(t, n - 1)), 0.0 if not finite(t) or not se else float(
        2 * t_density(t, n - 1) * mpmath.mpf(times(t, 8 * U))))
    tq = t_quantile(1 - ALPHA / 2, n - 1)
    sd = mpmath.mpf(str(root(vd)))
    half_c = tq * sd / mpmath.sqrt(n)
    half_p = tq * sd * mpmath.sqrt(1 + mpmath.mpf(1) / n)
    centre = mpmath.mpf(mean_read.numerator) / mean_read.denominator
    tolerance = float(4 * U * abs(mean_read)) + float(8 * U) * float(half_p)
    for key, half in (("confidence", half_c), ("prediction", half_p)):
        put("deviation %s low" % key, centre - half, tolerance)
        put("deviation %s high" % key, centre + half, tolerance)
    put("deviation variance", vd, times(vd, 8 * U))
    put("deviation SD", root(vd), times(root(vd), 8 * U))
    ssd = sum(t * t for t in diff_read)
    F.put("deviation root sum of squares", root(ssd), times(root(ssd), 4 * U), read=True)
    z2 = chi2_quantile(1 - ALPHA, 1)
    sse = fit["sse"] if fit else None
    sse_tolerance = fit["rho"] if fit else 0
    for key, s, relative, low, high, df in (("no bias", ssd, 4 * U, 1 - ALPHA, ALPHA, n),
                                            ("constant bias", (n - 1) * vd, 8 * U, 1 - ALPHA, ALPHA, n - 1),
                                            ("proportional bias", sse, sse_tolerance, 1 - ALPHA / 2, ALPHA / 2,
                                             n - 2)):
        for end, p in (("low", low), ("high", high)):
            if s is None or df <= 0:
                put("deviation %s %s" % (key, end), None, of_line=key == "proportional bias")
                continue
            value = mpmath.sqrt(z2 * (mpmath.mpf(s.numerator) / s.denominator) / chi2_quantile(p, df))
            if key != "constant bias":
                F.put("deviation %s %s" % (key, end), value, float(value) * float(relative) / 2, 0,
                      float(value) * 2e-6, read=key == "no bias")
                continue
            # The chi-square quantiles of the report (STAT_Chi2_CDF_INV,
            # AS 91) stop where a step changes them by 5e-7 of themselves, on
            # an incomplete gamma function summed to 3e-7 of itself
            # (Numerical Recipes' EPS): they are good to some 1e-6, half of
            # which a bound takes.
            put("deviation %s %s" % (key, end), value, float(value) * float(relative) / 2, 0, float(value) * 2e-6)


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
    columns = ("Deviation", "Y Pred.", "Residue", "SE Res.", "StdtRes", "RStdtRes", "Leverage", "Cook'D", "DFFITS")
    cells = []
    on_typed = case["basis"] == "typed"
    if fit is None:
        # The table of a line that does not exist: every cell n/a.
        for i in rows:
            for column in columns:
                cells.append((i, column, None, 0.0))
        return cells
    a, b, sse, mse, mx, sxx, rho = fit["a"], fit["b"], fit["sse"], fit["mse"], fit["mw"], fit["sww"], fit["rho"]
    # The deleted residuals on the decimals as typed: a row whose removal
    # leaves an exact line there has q = 0.
    tfit = ols(typed(case["x"]), typed(case["y"]))
    # Whether points as read lie on a line within their rounding.
    within = line_rule().slopes_within
    all_within = []
    for i in rows:
        xi, yi = x[i - 1], y[i - 1]
        pred = a + b * xi
        e = yi - pred
        h = Q(1, n) + (xi - mx) ** 2 / sxx
        q = (1 - h) * sse - e * e
        tx, ty = Q(case["x"][i - 1]), Q(case["y"][i - 1])
        te = ty - tfit["a"] - tfit["b"] * tx
        th = Q(1, n) + (tx - tfit["mw"]) ** 2 / tfit["sww"]
        on_line = (1 - th) * tfit["sse"] - te * te == 0 and th != 1
        if on_line:
            q = Q(0)
        delta = 0 if on_typed else fit["delta"][i - 1]
        se = root((1 - h) * mse)
        if h == 1:
            # The fit without the point does not exist: its residual is 0
            # with a standard error of 0. Cook's D of a line without scatter
            # is the diagnostics' "otherwise 0".
            stdt = rstudent = dffits = None
            cook = Decimal(0) if mse == 0 else None
        else:
            stdt = dec(e) / se if se else Decimal(0)
            cook = dec(e * e * h / (2 * mse * (1 - h) ** 2)) if mse else Decimal(0)
            off_within = False
            if not on_typed and n > 3 and e != 0 and q <= (1 - h) * sse / 2:
                if not all_within:
                    all_within.append(within(x, y) is not None)
                others = [k for k in range(n) if k != i - 1]
                off_within = not all_within[0] and within([x[k] for k in others], [y[k] for k in others]) is not None
            if n == 3:
                rstudent = dffits = None
            elif off_within:
                rstudent = dffits = Decimal("Infinity") if e > 0 else Decimal("-Infinity")
            elif on_line and te != 0:
                # Off the line of the others, which have no scatter about it:
                # e over no scatter at all (R's rstudent gives Inf).
                rstudent = dffits = Decimal("Infinity") if te > 0 else Decimal("-Infinity")
            else:
                rstudent = dec(e) * root((n - 3) / q) if q > 0 else Decimal(0)
                dffits = root(h / (1 - h)) * rstudent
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
        e_relative = delta / abs(e) if e else 0
        cells += [(i, "Deviation", num(xi - yi), 0.0 if on_typed else float(U * abs(rx[i - 1] - ry[i - 1]))),
                  (i, "Y Pred.", num(pred), float(delta + U * (abs(fit["mv"]) + abs(b * (xi - mx))))),
                  (i, "Residue", num(e), float(delta)),
                  (i, "SE Res.", num(se), times(se, rho / 2 + 8 * U)),
                  (i, "StdtRes", num(stdt), float(dec(delta) / se + abs(stdt) * dec(rho / 2)) if se else 0.0),
                  (i, "RStdtRes", num(rstudent), times(rstudent, relative)),
                  (i, "Leverage", num(h), float(8 * U * h)),
                  (i, "Cook'D", num(cook), times(cook, 2 * e_relative + rho + 8 * U) if mse else 0.0),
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
    tolerance = sum(4 * U * (abs(v) + abs(b0 * w) + abs(a0)) for w, v in zip(x, y))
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
                slack = float(4 * U * (abs(y[i - 1]) + abs(b * x[i - 1]) + abs(a)))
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
    value at 1 and below, a fifth near 1e3, a thousand units (timestamps,
    money) or a percent beyond."""
    if m <= 1000:
        return m / 2 if m <= 1 else m / 5
    return Q(1000) if R.random() < 0.5 else m / 100


def predictions(m, n, places, width=None):
    """n distinct X near m with `places` decimals, in no order, within
    `width` of m (spread_of(m) when not given)."""
    width = width or spread_of(m)
    while 2 * width * 10 ** places < 4 * n:
        places += 1   # values written with a decimal more
    seen, xs = set(), []
    while len(xs) < n:
        v = rounded(m + width * Q(R.randint(-10 ** 6, 10 ** 6), 10 ** 6), places)
        if v not in seen:
            seen.add(v)
            xs.append(v)
    return xs


def fits(texts, most=15):
    return all(digits_of(t) <= most for t in texts)


def ordinary():
    for m, label in MAGNITUDES:
        for n in (R.choice([5, 8, 12]), R.choice([15, 25])):
            places = places_at(m, R.choice([2, 3, 4]))
            width = spread_of(m)
            xs = predictions(m, n, places, width)
            slope = R.choice([Q(1), Q(9, 10), Q(11, 10)])
            ys = [rounded(slope * v + width * Q(R.randint(-150, 150), 1000), places) for v in xs]
            add("ordinary data near %s" % label, "ordinary", label, [text(v, places) for v in xs],
                [text(v, places) for v in ys], "read")
    for m, label, n, places in ((Q(16 * 10 ** 8), "1.6e9", 1000, 2), (Q(1), "1", 200, 4)):
        width = spread_of(m)
        xs = predictions(m, n, places, width)
        ys = [rounded(v + width * Q(R.randint(-200, 200), 1000), places) for v in xs]
        add("ordinary data near %s" % label, "ordinary", label, [text(v, places) for v in xs],
            [text(v, places) for v in ys], "read")


# Lines of few digits and of some more, among them those people type to
# try a program.
LINES = [(Q(1), Q(0)), (Q(2), Q("0.13")), (Q(1, 2), Q("-12.25")), (Q(-3, 10), Q(3000)), (Q(5, 4), Q(0)),
         (Q("2345.678"), Q("0.13")), (Q("0.25"), Q("0.5")), (Q("-2.5"), Q(-100)), (Q("12.5"), Q("42.42")),
         (Q("0.0125"), Q(0)), (Q("-0.001"), Q("42.42")), (Q("3.3"), Q("-3.16")), (Q("4.56789012345"), Q("2.5"))]


def line_name(slope, intercept):
    sign = "-" if intercept < 0 else "+"
    return "Y = %s X %s %s" % (text(slope, 0), sign, text(abs(intercept), 0))


def exact_lines():
    sizes = [3, 4, 5, 7, 10, 12, 20, 25]
    for k, (m, label) in enumerate(MAGNITUDES):
        for j, (slope, intercept) in enumerate(LINES):
            for attempt in range(3):
                places = places_at(m, 2 + (j + k + attempt) % 3)
                n = sizes[(3 * j + k) % len(sizes)]
                xs = predictions(m, n, places)
                ys = [slope * v + intercept for v in xs]
                tx, ty = [text(v, places) for v in xs], [text(v, places) for v in ys]
                if fits(tx + ty):
                    add("exact line %s near %s" % (line_name(slope, intercept), label), "exact line", label, tx, ty,
                        "typed")
                    break
    xs = predictions(Q(10 ** 8), 500, 3)
    add("exact line %s near 1e8" % line_name(Q(1, 2), Q("0.13")), "exact line", "1e8",
        [text(v, 3) for v in xs], [text(Q(1, 2) * v + Q("0.13"), 3) for v in xs], "typed")


def constant_biases():
    biases = [Q("0.25"), Q("0.07"), Q("-3.5"), Q(0), Q("12.125"), Q("-0.0001"), Q("0.37")]
    for k, (m, label) in enumerate(MAGNITUDES):
        for j in range(2):
            c = biases[(2 * k + j) % len(biases)]
            places = places_at(m, 2 + (k + j) % 3)
            n = [4, 6, 9, 16, 30][(k + 2 * j) % 5]
            ys = predictions(m, n, places)
            add("constant bias X = Y %s %s near %s" % ("-" if c < 0 else "+", text(abs(c), 0), label),
                "constant bias", label, [text(v + c, places) for v in ys], [text(v, places) for v in ys], "typed")
    ys = predictions(Q(10 ** 6), 300, 2)
    add("constant bias X = Y + 0.25 near 1e6", "constant bias", "1e6", [text(v + Q("0.25"), 2) for v in ys],
        [text(v, 2) for v in ys], "typed")


def moved_lines():
    lines = [(Q(3, 2), Q(3)), (Q(2), Q("0.13")), (Q(1, 2), Q("-12.25")), (Q(5, 4), Q(3000)), (Q(-3, 10), Q(0)),
             (Q(1), Q("0.25")), (Q("0.25"), Q("0.5")), (Q("12.5"), Q("42.42")), (Q("-0.001"), Q("42.42"))]
    for k, (m, label) in enumerate(MAGNITUDES):
        for moves, units in ((1, 1), (1, 100), (2, 1), (1, 10000)):
            for attempt in range(5):
                slope, intercept = lines[(k + moves + R.randint(0, 8)) % len(lines)]
                places = places_at(m, R.choice([2, 3]))
                n = R.choice([6, 10, 15, 25])
                xs = predictions(m, n, places)
                ys = [slope * v + intercept for v in xs]
                rows = R.sample(range(1, n + 1), moves)
                unit = Q(units, 10 ** places)
                for i, row in enumerate(rows):
                    ys[row - 1] += unit if i == 0 else -unit
                tx, ty = [text(v, places) for v in xs], [text(v, places) for v in ys]
                if fits(tx + ty):
                    break
            what = "one point" if moves == 1 else "two points"
            add("%s moved by %d units off %s near %s" % (what, units, line_name(slope, intercept), label),
                "one moved" if moves == 1 else "two moved", label, tx, ty, "read", moved=rows)
    # The line y = 1.5 x + 3 at 100 points, one moved.
    xs = predictions(Q(150), 100, 1)
    ys = [Q(3, 2) * v + 3 for v in xs]
    ys[36] += Q(1, 100)
    add("one point moved by 0.01 off Y = 1.5 X + 3 near 150", "one moved", "1e2", [text(v, 1) for v in xs],
        [text(v, 2) for v in ys], "read", moved=[37])


def constant_columns():
    for m, label in (MAGNITUDES[0], MAGNITUDES[2], MAGNITUDES[4], MAGNITUDES[6], MAGNITUDES[7]):
        n = R.choice([5, 8, 12])
        places = places_at(m, 2)
        c = rounded(m + Q(R.randint(0, 999), 1000) * spread_of(m), places)
        ys = predictions(m, n, places)
        add("constant X near %s" % label, "constant X", label, [text(c, places)] * n, [text(v, places) for v in ys],
            "typed")
        xs = predictions(m, n, places + 1)
        add("constant Y near %s" % label, "constant Y", label, [text(v, places + 1) for v in xs],
            [text(c, places)] * n, "typed")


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
    for m, label in (MAGNITUDES[2], MAGNITUDES[3]):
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


def far_points():
    """A point far off the exact line of the others, and a point of
    leverage 1."""
    base = [Q("12.5"), Q(13), Q("14.25"), Q(15), Q("16.5"), Q(18), Q("19.75")]
    for far in (Q(750000), Q(180000), Q(400000), Q(1200000), Q(10 ** 8), Q(10 ** 10)):
        for scale, twin in ((Q(1), ""), (Q(10), ", times 10")) if far < 10 ** 10 else ((Q(1), ""),):
            xs = [v * scale for v in base] + [far * scale]
            ys = [(Q("0.25") * v + Q("0.5")) * scale for v in base] + [(Q("0.25") * far + Q("0.5") + Q("0.01")) * scale]
            add("a point 0.01 off Y = 0.25 X + 0.5 at %s%s" % (text(far, 0), twin), "far point",
                "%.0e" % float(far), [text(v, 2) for v in xs], [text(v, 4) for v in ys], "read", moved=[8])
    # The same shape near 1e-6: the others 1e-6 apart, the point 1e-6 off.
    xs = [v / 10 ** 6 for v in base] + [Q(3, 10)]
    ys = [Q("0.25") * v + Q("0.5") for v in xs]
    ys[-1] += Q(1, 10 ** 6)
    add("a point 1e-6 off Y = 0.25 X + 0.5 near 1e-6", "far point", "1e-6", [text(v, 8) for v in xs],
        [text(v, 10) for v in ys], "read", moved=[8])
    # Leverage 1: the other points at one x.
    for shift, label in ((Q(0), "1"), (Q(1000), "1e3"), (Q(10 ** 8), "1e8")):
        xs = [1 + shift, 1 + shift, 1 + shift, 3 + shift]
        add("a point of leverage 1 beyond three at one X near %s" % label, "leverage 1", label,
            [text(v, 0) for v in xs], ["0", "2", "0", "5"], "read", moved=[4])


def differences_far_from_zero():
    """X - Y with an intercept far from the data: X near m, Y near m / 80
    with 12 significant digits."""
    xs = ["8000000.00", "8000001.03", "8000002.18", "8000003.03"]
    ys = ["100000.000000", "100000.012875", "100000.027251", "100000.037875"]
    add("X near 8e6 and Y near 1e5, four points", "differences", "1e6", xs, ys, "read")
    for m, label in ((Q(10 ** 3), "1e3"), (Q(10 ** 6), "1e6"), (Q(10 ** 8), "1e8"), (Q(10 ** 10), "1e10")):
        n = R.choice([4, 6, 10])
        places = max(0, 11 - len(str(int(m))))
        xs = [m + Q(R.randint(0, 400 * 10 ** places), 10 ** places) / 100 for _ in range(n)]
        ys = [rounded(v / 80 + Q(R.randint(-50, 50), 10 ** (places + 3)), places + 2) for v in xs]
        tx, ty = [text(v, places) for v in xs], [text(v, places + 2) for v in ys]
        assert fits(tx + ty, 13), tx + ty
        add("X near %s and Y near X / 80" % label, "differences", label, tx, ty, "read")
    # A constant bias with a tiny spread far from zero: the paired t.
    for m, label in ((Q(10 ** 9), "1e9"), (Q(10 ** 10), "1e10")):
        xs = [m + Q(R.randint(0, 10 ** 6), 100) for _ in range(8)]
        ys = [v - Q(250) + Q(R.randint(-9, 9), 1000) for v in xs]
        add("X = Y + 250 with a spread of 0.01 near %s" % label, "differences", label, [text(v, 2) for v in xs],
            [text(v, 3) for v in ys], "read")


def flat_lines_far_from_zero():
    """Ten rows, X whole numbers far from zero, Y = 42.42 - 0.001 X with
    three decimals, one point moved by a few units of its last decimal."""
    for top, label in ((Q(3000), "1e3"), (Q(3 * 10 ** 6), "1e6"), (Q(4 * 10 ** 8), "4e8"), (Q(3049519860), "3e9"),
                       (Q(10 ** 10), "1e10")):
        xs = sorted({-top - R.randint(0, int(top * 8 / 5)) for _ in range(10)})
        while len(xs) < 10:
            xs.append(xs[-1] - 1)
        ys = [Q("42.42") - Q(1, 1000) * v for v in xs]
        row = R.randrange(10)
        ys[row] += Q(R.choice([-3, -2, 2, 3]), 1000)
        add("Y = 42.42 - 0.001 X near -%s, one point moved" % label, "flat far", label, [text(v, 0) for v in xs],
            [text(v, 3) for v in ys], "read", moved=[row + 1])


def twins():
    """Twins of a few sets: times 10 and 100, shifted, reordered."""
    xs = ["1.25", "2.5", "3.75", "4.1", "5.6", "6.35", "7.8", "8.05", "9.9", "10.45"]
    ys = [2 * Q(v) + Q(13, 100) for v in xs]
    ys[4] += Q(1, 100)
    for factor, what in ((10, "times 10"), (100, "times 100")):
        add("row 5 moved off Y = 2 X + 0.13, %s" % what, "one moved", "1e2" if factor == 100 else "1e1",
            [text(Q(v) * factor, 2) for v in xs], [text(v * factor, 2) for v in ys], "read", moved=[5])
    add("row 5 moved off Y = 2 X + 0.13, shifted by 1e6", "one moved", "1e6",
        [text(Q(v) + 10 ** 6, 2) for v in xs], [text(v + 2 * 10 ** 6, 2) for v in ys], "read", moved=[5])
    order = list(range(10))[::-1]
    add("row 5 moved off Y = 2 X + 0.13, reordered", "one moved", "1", [xs[k] for k in order],
        [text(ys[k], 2) for k in order], "read", moved=[order.index(4) + 1])


def written_out():
    """Sets written out: those that showed the faults of an exact line far
    from zero, of a point whose removal leaves a perfect line and of the
    median line beside a far point."""
    # An exact line far from zero: timestamps with two decimals, X = Y + 0.25.
    r = random.Random(3)
    ys = [Q(1702368000) + Q(k, 100) for k in sorted(r.randint(0, 60000) for _ in range(50))]
    add("timestamps X = Y + 0.25 near 1.7e9", "constant bias", "1.6e9",
        [text(v + Q(1, 4), 2) for v in ys], [text(v, 2) for v in ys], "typed")
    # Money-like amounts 100000001.00 .. 100000009.99, X = Y + 0.07.
    ys = [Q(10 ** 8) + Q(R.randint(100, 999), 100) for _ in range(25)]
    add("money X = Y + 0.07 near 1e8", "constant bias", "1e8", [text(v + Q(7, 100), 2) for v in ys],
        [text(v, 2) for v in ys], "typed")
    # X = 2 Y + 0.13 near 1e8: the line of Y on X is Y = 0.5 X - 0.065.
    ys = [Q(5 * 10 ** 7) + Q(R.randint(0, 10 ** 7), 100) for _ in range(20)]
    add("X = 2 Y + 0.13 near 1e8", "exact line", "1e8", [text(2 * v + Q(13, 100), 2) for v in ys],
        [text(v, 2) for v in ys], "typed")
    # The sample's 25 predictions on Y = 1.5 X + 3, row 1 at 220.96 (the
    # line gives 220.95).
    xs = ["145.3", "187.7", "152.7", "105.3", "164.6", "105.0", "169.6", "167.9", "167.4", "151.4", "123.4", "150.6",
          "123.4", "142.8", "148.5", "133.8", "176.9", "166.1", "156.7", "104.7", "143.1", "198.9", "198.7", "197.5",
          "183.2"]
    ys = [text(Q(3, 2) * Q(v) + 3, 2) for v in xs]
    ys[0] = "220.96"
    add("row 1 moved off Y = 1.5 X + 3", "one moved", "1e2", xs, ys, "read", moved=[1])
    # The median line beside a point at 1e13.
    e = [-1, 1, -1, 1, -1, 1, 1, -1, 1, -1, -1, -1, 1, 1]
    xs = [Q(137, 100) + k for k in range(14)]
    ys = [Q(5, 2) + Q(13, 4) * v + Q(s, 1000) for v, s in zip(xs, e)]
    xs = [text(v, 2) for v in xs] + ["10000000000000"]
    ys = [text(v, 2) for v in ys] + ["32500000000002.5"]
    add("median line beside a point at 1e13, fourteen points 0.001 off it", "median line", "1e13", xs, ys, "read",
        method="LAD")
    # The same points fitted by least squares.
    add("least squares beside a point at 1e13, fourteen points 0.001 off the line", "far point", "1e13", xs, ys,
        "read")
    # A median line typed as Y = 0.8 X + 0.13 with two decimals beside one
    # point lowered by 1,000,000, near X = 1, 1e5, 1e7 and 1e8.
    for start, label in ((1, "1"), (10 ** 5 + 1, "1e5"), (10 ** 7 + 1, "1e7"), (10 ** 8 + 1, "1e8")):
        xs = [Q(start + k) for k in range(10)]
        ys = [Q(4, 5) * v + Q(13, 100) for v in xs]
        ys[-1] -= 10 ** 6
        add("median line Y = 0.8 X + 0.13 beside a point lowered by 1e6, X from %d" % start, "median line",
            label, [text(v, 0) for v in xs], [text(v, 2) for v in ys], "read", method="LAD")
    # Y = 2 X + 0.13 with row 5 moved by 0.01: its deleted residual is
    # infinite, the others lying on a line.
    xs = ["1.25", "2.5", "3.75", "4.1", "5.6", "6.35", "7.8", "8.05", "9.9", "10.45"]
    ys = [2 * Q(v) + Q(13, 100) for v in xs]
    ys[4] += Q(1, 100)
    add("row 5 moved off Y = 2 X + 0.13", "one moved", "1", xs, [text(v, 2) for v in ys], "read", moved=[5])
    # Row 8 an outlier a million times the scatter.
    xs = ("31.53 40.88 34.9 39.41 40.71 30.31 32.35 36.75 46.3 40.11 31.47 36.87 43.41 45.02 30.08 41.66 43.93 "
          "40.91 35.63 42.97 30.24 41.93 36.53 38.47 35.35 33.39 32.78 42.04 48.84 30.97").split()
    ys = ("31.54 39.97 34.02 39.28 41.01 29.89 32.77 1000037.68 46.04 39.51 31.59 36.01 44.19 46 30.14 41.24 43.41 "
          "40.2 35.87 42.4 29.93 41.63 37.21 38.4 34.53 33.82 32.28 43.02 49.27 30.41").split()
    add("row 8 an outlier a million times the scatter", "outlier", "1e6", xs, ys, "read", moved=[8])
    # Twelve points near 1e8 with four decimals on Y = 3.3 X - 3.16.
    xs = [Q(10 ** 8) + Q(R.randint(-10 ** 8, 10 ** 8), 10 ** 4) for _ in range(12)]
    add("Y = 3.3 X - 3.16, twelve points near 1e8 with four decimals", "exact line", "1e8",
        [text(v, 4) for v in xs], [text(Q("3.3") * v - Q("3.16"), 4) for v in xs], "typed")


def line_rule():
    """The exactness rule's own oracle (tools/oracles/line_rule.py)."""
    import sys
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import line_rule as module
    return module


def rule_rows():
    """The datasets of the exactness rule's own table
    (tools/oracles/line_rule.py): lines that each stage of the rule decides,
    and points it must not take for a line."""
    for r in line_rule().ROWS:
        if not fits(r["x"] + r["y"]):
            continue   # values of more digits than a double holds
        on_line = not r["not_exact"]
        add("the rule's row " + r["name"], "rule row", "rule", r["x"], r["y"], "typed" if on_line else "read")


def build_cases():
    written_out()
    ordinary()
    exact_lines()
    constant_biases()
    moved_lines()
    constant_columns()
    median_lines()
    steep_lines()
    far_points()
    differences_far_from_zero()
    flat_lines_far_from_zero()
    twins()
    rule_rows()
    names = [c["name"] for c in CASES]
    assert len(set(names)) == len(names), "case names must differ: %s" % [
        n for n in names if names.count(n) > 1]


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
    if v < 1e-300 or not math.isfinite(v):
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
