#!/usr/bin/python3
"""The figures the report forms from the differences X - Y and the sums
X + Y, in exact arithmetic on the doubles as read (Fraction(float(text))):
the deviation analysis, Kleijnen's and Bland and Altman's difference
regressions and the paired t tests of the mean bias.

The datasets are those where rounding X - Y or X + Y to a double loses
digits that a figure needs:
- lines whose intercept lies far from the data (X near 8e6 spreading by a
  few units): the intercept of the differences is extrapolated millions of
  spreads, and the rounding of each difference with it;
- constant biases near 1e6, 1e9 and 1e10 with a small spread: the rounding
  of X - Y is then a visible part of the spread of the differences, which
  the paired t divides by;
- X and Y of twelve significant digits at every pair of magnitudes from
  1e-6 to 1e10;
- and ordinary data as controls (a crop trial, n = 3, a negative
  correlation, data near 1).
None of them lies on an exact line or has a constant difference within the
values' rounding: their figures are those of the doubles as read.

Figures (X predicted, Y observed, D = X - Y, S = X + Y):
- deviation analysis, D on X: a and b with their SDs and t values, r^2,
  MSE, the mean of D, the variance of D and its square root, and the root
  of the sum of D^2;
- Kleijnen, D on S: beta0 and beta1 with their SDs and t values, and the
  joint F test of beta0 = beta1 = 0, (n - 2)/2 (sum D^2 - SSE) / SSE;
- Bland and Altman, D on S / 2: beta0 and beta1 with their SDs and t
  values;
- the paired t of the mean bias Y - X, mean(Y - X) / sqrt(var(Y - X) / n).
A standard deviation of a least-squares estimate is that of the unweighted
fit: SD b = sqrt(MSE / Sww), SD a = sqrt(MSE (1/n + mean(w)^2 / Sww)).
Everything is computed in rational arithmetic; square roots last, in decimal
arithmetic with 60 digits.

For the library's own tests, some of the cases also with the sums it forms
on the way (the mean of D and its sums of squares, the lines of D on X and
on S with their residual sums of squares).

Writes app/tests/core/reference/exact_difference_cases.inc and
numlib/tests/reference/exact_differences_cases.inc; with
--write-datasets DIR also every case as a .KVE dataset (the option lines of
examples/crop_yield.KVE) in DIR.
Run from anywhere: /usr/bin/python3 tools/oracles/exact_differences.py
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
TABLE = os.path.join(ROOT, "app", "tests", "core", "reference", "exact_difference_cases.inc")
LIBRARY_TABLE = os.path.join(ROOT, "numlib", "tests", "reference", "exact_differences_cases.inc")
SAMPLE = os.path.join(ROOT, "examples", "crop_yield.KVE")

U = Q(1, 2 ** 53)   # the unit roundoff
R = random.Random(60020)
CASES = []


# ---------------------------------------------------------------------------
# Exact figures.

def root(q):
    return (Decimal(q.numerator) / Decimal(q.denominator)).sqrt()


def ratio(num, den):
    """num / den, a Fraction over a Decimal square root; None without den."""
    if den is None or den == 0:
        return None
    return Decimal(num.numerator) / Decimal(num.denominator) / den


def line(w, v):
    """The unweighted least-squares line of v on w."""
    n = len(w)
    mw, mv = sum(w) / n, sum(v) / n
    sww = sum((t - mw) ** 2 for t in w)
    svv = sum((t - mv) ** 2 for t in v)
    swv = sum((s - mw) * (t - mv) for s, t in zip(w, v))
    b = swv / sww
    a = mv - b * mw
    sse = sum((t - a - b * s) ** 2 for s, t in zip(w, v))
    mse = sse / (n - 2)
    siga, sigb = root(mse * (Q(1, n) + mw * mw / sww)), root(mse / sww)
    return {"a": a, "b": b, "SD a": siga, "SD b": sigb, "t a": ratio(a, siga), "t b": ratio(b, sigb),
            "sse": sse, "MSE": mse, "r2": swv * swv / (sww * svv) if svv else None}


def sums(xs, ys):
    """What the library forms on its way to the figures: the mean of D, its
    sum of squares about the mean and about 0, the lines of D on X and of D
    on S (a, b, their SDs, SSE, r^2) and the paired t of Y - X."""
    x = [Q(float(t)) for t in xs]
    y = [Q(float(t)) for t in ys]
    n = len(x)
    d = [p - q for p, q in zip(x, y)]
    s = [p + q for p, q in zip(x, y)]
    md = sum(d) / n
    about = sum((t - md) ** 2 for t in d)
    out = [md, about, sum(t * t for t in d)]
    bounds = []
    for w in (x, s):
        f = line(w, d)
        out += [f["a"], f["b"], f["SD a"], f["SD b"], f["sse"], f["r2"]]
        bounds += forming(w, d, f)
    out.append(ratio(-md, root(about / (n - 1) / n)))
    return out, bounds


def forming(w, v, f):
    """A first-order bound on what forming the line of v on w in doubles
    leaves its intercept, slope, their SDs and SSE. Each value is formed
    exactly as two doubles, and its deviation from the mean as two doubles
    too, but for one rounding of the small part, the difference of the
    value's rest and the mean's, up to u^2 (|value| + |mean|) (eta, taken
    twice). The slope takes that through sum(|dw| eta_v + |dv - 2 b dw|
    eta_w) / Sww, and the rounding of its correction, u sum |e dw| / Sww
    (the slope printed, rounded to a double, u |b| more); the intercept that
    times |mean w|, the mean eta and the rounding of forming it; SSE 2 sum |e| (eta_v + |b| eta_w + slope |dw|) and a few u
    of itself; an SD half of SSE's relative bound and a few u."""
    n = len(w)
    mw, mv = sum(w) / n, sum(v) / n
    a, b, sse = f["a"], f["b"], f["sse"]
    ew = [2 * U * U * (abs(t) + abs(mw)) for t in w]
    ev = [2 * U * U * (abs(t) + abs(mv)) for t in v]
    dw = [t - mw for t in w]
    dv = [t - mv for t in v]
    sww = sum(t * t for t in dw)
    e = [q - a - b * p for p, q in zip(w, v)]
    db = (sum(abs(p) * g + abs(q - 2 * b * p) * h for p, q, g, h in zip(dw, dv, ev, ew)) / sww
          + 4 * U * sum(abs(r * p) for r, p in zip(e, dw)) / sww)
    da = db * abs(mw) + sum(g + abs(b) * h for g, h in zip(ev, ew)) / n + 4 * U * abs(a)
    dsse = 2 * sum(abs(r) * (g + abs(b) * h + db * abs(p)) for r, p, g, h in zip(e, dw, ev, ew)) + 8 * U * sse
    rel = dsse / (2 * sse) + 8 * U if sse else Q(0)
    return [da, db + U * abs(b), rel * Q(f["SD a"]), rel * Q(f["SD b"]), dsse]


def figures(xs, ys):
    x = [Q(float(t)) for t in xs]
    y = [Q(float(t)) for t in ys]
    n = len(x)
    d = [p - q for p, q in zip(x, y)]
    s = [p + q for p, q in zip(x, y)]
    out = []

    dev = line(x, d)
    md = sum(d) / n
    var = sum((t - md) ** 2 for t in d) / (n - 1)
    for key in ("a", "SD a", "b", "SD b", "t a", "t b"):
        out.append(("deviation " + key, dev[key]))
    out += [("deviation r2", dev["r2"]), ("deviation MSE", dev["MSE"]), ("mean deviation", md),
            ("variance deviation", var), ("S deviation", root(var)),
            ("root of sum of deviation squared", root(sum(t * t for t in d)))]

    k = line(s, d)
    for key in ("a", "SD a", "b", "SD b", "t a", "t b"):
        out.append(("Kleijnen " + key, k[key]))
    ssd = sum(t * t for t in d)
    out.append(("Kleijnen F", Q(n - 2, 2) * (ssd - k["sse"]) / k["sse"] if k["sse"] else None))

    ba = line([t / 2 for t in s], d)
    for key in ("a", "SD a", "b", "SD b", "t a", "t b"):
        out.append(("Bland-Altman " + key, ba[key]))

    mb = -md   # the mean of Y - X
    out.append(("paired t", ratio(mb, root(var / n)) if var else None))
    return out


# ---------------------------------------------------------------------------
# Datasets.

def twelve(v):
    """v (a Fraction, not 0) as a decimal of twelve significant digits."""
    e = 0
    a = abs(v)
    while a >= Q(10) ** (e + 1):
        e += 1
    while a < Q(10) ** e:
        e -= 1
    unit = Q(10) ** (e - 11)
    q = round(v / unit) * unit
    return text(q)


def text(q):
    """A Fraction with a finite decimal form, written out."""
    places = 0
    while (q * 10 ** places).denominator != 1:
        places += 1
    return format(Decimal(q.numerator) / Decimal(q.denominator), "f") if places else str(q.numerator)


def add(name, xs, ys):
    assert len(xs) == len(ys) >= 3
    CASES.append({"name": "%s, n = %d" % (name, len(xs)), "x": list(xs), "y": list(ys)})


def reported():
    add("intercept 8e6 spreads from the data, X near 8e6, Y near 1e5",
        ["8000000.00", "8000001.03", "8000002.18", "8000003.03"],
        ["100000.000000", "100000.012875", "100000.027251", "100000.037875"])


MAGNITUDES = [(Q(1, 10 ** 6), "1e-6"), (Q(1, 1000), "1e-3"), (Q(1), "1"), (Q(1000), "1e3"), (Q(10 ** 6), "1e6"),
              (Q(10 ** 8), "1e8"), (Q(10 ** 10), "1e10")]


def far_intercepts():
    """X near mx spreading by a few parts in 1e7 of it, Y near my on a line
    of X with a scatter of a few units of its twelfth digit: the intercepts
    lie millions of spreads from the data."""
    for mx, xl in MAGNITUDES:
        for my, yl in MAGNITUDES:
            n = R.choice([4, 5, 7, 10, 16])
            step = mx * Q(R.randint(5, 40), 10 ** 8)
            slope = my / mx * Q(R.choice([1, -1]) * R.randint(1, 99), 1000)
            xs = [twelve(mx + step * i + step * Q(R.randint(-300, 300), 1000)) for i in range(n)]
            ys = [twelve(my + slope * (Q(t) - mx) + my * Q(R.randint(-40, 40), 10 ** 11)) for t in xs]
            add("far intercept, X near %s, Y near %s" % (xl, yl), xs, ys)


def constant_biases():
    """Y = X + bias + a scatter with paired t values of 1e5 to 1e9: X of
    twelve digits near 1 .. 1e10, the bias near 1e6, 1e9 or 1e10."""
    for bias, bl in ((Q(10 ** 9), "1e9"), (-Q(10 ** 9), "-1e9"), (Q(10 ** 6), "1e6"), (Q(10 ** 10), "1e10")):
        for mx, xl in ((Q(1), "1"), (Q(1000), "1e3"), (Q(10 ** 6), "1e6"), (Q(10 ** 9), "1e9"),
                       (Q(10 ** 10), "1e10")):
            n = R.choice([5, 8, 12, 20])
            # A scatter that leaves a t of some 1e5 .. 5e8 (it prints in ten
            # places): uniform within +-scatter, its SD is scatter / sqrt 3.
            t = 10 ** R.uniform(5, 8.7)
            scatter = Q("%.1e" % (float(abs(bias)) * (3 * n) ** 0.5 / t))
            xs = [twelve(mx * (1 + Q(R.randint(-10 ** 5, 10 ** 5), 10 ** 6))) for _ in range(n)]
            ys = [twelve(Q(t) + bias + scatter * Q(R.randint(-1000, 1000), 1000)) for t in xs]
            add("constant bias %s with scatter, X near %s" % (bl, xl), xs, ys)


ORDINARY = ("crop trial", "three points", "negative correlation", "near 1")


def ordinary():
    add("crop trial (the sample's rows)",
        ["5.62", "6.20", "4.85", "7.40", "6.20", "8.15", "3.90", "5.10", "7.05", "9.20", "6.75", "4.30"],
        ["5.94", "6.45", "4.41", "7.40", "5.85", "8.62", "3.52", "5.85", "6.71", "8.94", "7.18", "4.96"])
    add("three points", ["1", "2", "4"], ["1.5", "1.7", "4.6"])
    add("negative correlation", ["10", "12", "14", "16", "18", "20"], ["31.2", "27.9", "26.1", "22.4", "21.7", "17.3"])
    add("near 1, X and Y close", ["0.91", "1.02", "0.97", "1.13", "1.08", "0.88", "1.01"],
        ["0.93", "1.00", "0.99", "1.10", "1.11", "0.87", "1.04"])


def build_cases():
    reported()
    constant_biases()
    far_intercepts()
    ordinary()


# ---------------------------------------------------------------------------
# Output.

def number(v):
    if v is None:
        return "Absent"
    return repr(float(v))


def bound(v):
    """A bound to two significant digits, rounded up."""
    if v == 0:
        return "0"
    e = math.floor(math.log10(v)) - 1
    return "%de%d" % (math.ceil(v / Q(10) ** e), e)


def strings(values):
    return "{" + ", ".join('"%s"' % v for v in values) + "}"


def write_table():
    out = ["// Generated by tools/oracles/exact_differences.py (exact rational arithmetic",
           "// on the doubles as read; see the script). Do not edit: run the script",
           "// again instead.",
           "// {name, X, Y, {figure, exact value (Absent: none)}}",
           "const DifferenceCase kDifferenceCases[] = {"]
    for case in CASES:
        fig = ", ".join('{"%s", %s}' % (k, number(v)) for k, v in figures(case["x"], case["y"]))
        out.append('    {"%s",\n     %s,\n     %s,\n     {%s}},'
                   % (case["name"], strings(case["x"]), strings(case["y"]), fig))
    out.append("};")
    with open(TABLE, "w") as f:
        f.write("\n".join(out) + "\n")


def write_library_table():
    out = ["// Generated by tools/oracles/exact_differences.py (exact rational arithmetic",
           "// on the doubles as read; see the script). Do not edit: run the script",
           "// again instead.",
           "// {name, x, y, mean of D = x - y, sum (D - mean)^2, sum D^2,",
           "//  D on x: a, b, SD a, SD b, SSE, r^2, D on S = x + y: the same,",
           "//  the paired t of y - x,",
           "//  what forming D on x and D on S leaves a, b, SD a, SD b, SSE (first order)}",
           "const ExactDifferenceCase kExactDifferenceCases[] = {"]
    for k, case in enumerate(CASES):
        # The reported case, a third of the others and the controls.
        if k != 0 and k % 3 != 0 and not case["name"].startswith(ORDINARY):
            continue
        figures, bounds = sums(case["x"], case["y"])
        out.append('    {"%s",\n     {%s},\n     {%s},\n     %s,\n     %s},'
                   % (case["name"], ", ".join(repr(float(t)) for t in case["x"]),
                      ", ".join(repr(float(t)) for t in case["y"]), ", ".join(number(v) for v in figures),
                      ", ".join(bound(v) for v in bounds)))
    out.append("};")
    with open(LIBRARY_TABLE, "w") as f:
        f.write("\n".join(out) + "\n")


def file_name(case):
    return re.sub(r"[^A-Za-z0-9.+-]+", "_", case["name"]).strip("_") + ".KVE"


def write_datasets(folder):
    with open(SAMPLE) as f:
        lines = f.read().splitlines()
    head = lines[:next(k for k, l in enumerate(lines) if l.startswith("N="))]
    os.makedirs(folder, exist_ok=True)
    for case in CASES:
        rows = ['"%s",,"%s",,,,' % (x, y) for x, y in zip(case["x"], case["y"])]
        with open(os.path.join(folder, file_name(case)), "w", newline="") as f:
            f.write("\r\n".join(head + ["N=%d" % len(rows), "DATA:"] + rows) + "\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--write-datasets", metavar="DIR", help="also write every case as a .KVE dataset into DIR")
    args = parser.parse_args()
    build_cases()
    write_table()
    write_library_table()
    if args.write_datasets:
        write_datasets(args.write_datasets)


if __name__ == "__main__":
    main()
