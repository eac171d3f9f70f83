#!/usr/bin/python3
"""Whether points typed in decimals lie on one straight line within the
rounding of their values, in exact arithmetic: the table of
numlib/tests/test_line_rule.cpp, whose rows each guard one stage or
constant of the rule (numlib/src/line_within_rounding.cpp).

Values are read as the doubles nearest their decimals, each within
u |v| of it (u = 2^-53). For every dataset the script computes, in rational
arithmetic (fractions) on the doubles as read:
- whether the decimals as typed lie on one line, and which (its slope and
  intercept as decimals);
- the lines that pass within the values' rounding of every point:
  |y_i - a - beta x_i| <= u |y_i| + |beta| u |x_i| for all i. For a sign of
  beta each pair of points bounds beta linearly, so the slopes of such
  lines are an interval, found exactly; at a slope the intercepts are
  [max_i (y_i - beta x_i - e_i), min_i (y_i - beta x_i + e_i)]. The ends of
  the slopes and the intercepts at the ends (each the double nearest it on
  the inside) are values the rule must allow; where no line passes, the
  points are on no line within rounding;
- the slope's rounding as the rule derives it: the first-order move of the
  least-squares slope b by the values' rounding,
      sum_j (|dx_j| ey_j + |dy_j - 2 b dx_j| ex_j) / Sxx,
  and the rounding of forming b in doubles, u (8 |b| + 4 sum_j |dx_j dy_j| / Sxx);
- whether the typed slope is a decimal that the slope's interval defines:
  its unit of the last digit at least 1000 times the interval's width
  (twice the slope's rounding).

Whether the intercept is a decimal its interval defines is set by hand
for each row (a decimal the points fix to far below its last digit, or
not), and so is the stage or constant the row guards.

Writes numlib/tests/reference/line_rule_cases.inc.
Run from anywhere: /usr/bin/python3 tools/oracles/line_rule.py
"""
import math
import os
from fractions import Fraction as Q

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TABLE = os.path.join(ROOT, "numlib", "tests", "reference", "line_rule_cases.inc")

U = Q(1, 2 ** 53)
EVIDENCE = 1000


def as_read(texts):
    return [Q(float(t)) for t in texts]


def reading(v):
    return U * abs(v)


def decimal_text(v):
    """A Fraction with a finite decimal form, written out."""
    sign = "-" if v < 0 else ""
    v = abs(v)
    p = 0
    while (v * 10 ** p).denominator != 1:
        p += 1
    digits = str((v * 10 ** p).numerator).rjust(p + 1, "0")
    return sign + (digits[:-p] + "." + digits[-p:] if p else digits)


def finite_decimal(v):
    d = v.denominator
    for f in (2, 5):
        while d % f == 0:
            d //= f
    return d == 1


def unit_of(text):
    """The unit of the last digit of a decimal as written."""
    if "." not in text:
        stripped = text.lstrip("-").rstrip("0")
        return Q(10) ** (len(text.lstrip("-")) - len(stripped))
    return Q(1, 10 ** len(text.split(".")[1]))


# ---------------------------------------------------------------------------
# The decimals as typed.

def typed_line(xs, ys):
    """(slope, intercept) of the line through the decimals as typed, or None."""
    x, y = [Q(t) for t in xs], [Q(t) for t in ys]
    pairs = [(a, b) for a, b in zip(x, y)]
    x0, y0 = pairs[0]
    other = next(((a, b) for a, b in pairs if a != x0), None)
    if other is None:
        return None
    slope = (other[1] - y0) / (other[0] - x0)
    intercept = y0 - slope * x0
    if all(b == intercept + slope * a for a, b in pairs):
        return slope, intercept
    return None


# ---------------------------------------------------------------------------
# The lines within the values' rounding.

def slopes_within(x, y):
    """The interval [low, high] of slopes of lines within the rounding of
    every point (None when there is none)."""
    n = len(x)
    ex, ey = [reading(v) for v in x], [reading(v) for v in y]
    found = []
    for sign in (1, -1):
        low, high = (Q(0), None) if sign > 0 else (None, Q(0))
        ok = True
        for i in range(n):
            for j in range(n):
                if i == j:
                    continue
                # y_i - b x_i - (ey_i + s b ex_i) <= y_j - b x_j + (ey_j + s b ex_j)
                a = x[i] - x[j] + sign * (ex[i] + ex[j])
                c = y[i] - y[j] - ey[i] - ey[j]
                if a > 0:
                    low = c / a if low is None else max(low, c / a)
                elif a < 0:
                    high = c / a if high is None else min(high, c / a)
                elif c > 0:
                    ok = False
        if ok and (low is None or high is None or low <= high):
            found.append((low, high))
    if not found:
        return None
    return min(f[0] for f in found), max(f[1] for f in found)


def intercepts_at(x, y, beta):
    ex, ey = [reading(v) for v in x], [reading(v) for v in y]
    lo = max(b - beta * a - (e + abs(beta) * f) for a, b, e, f in zip(x, y, ey, ex))
    hi = min(b - beta * a + (e + abs(beta) * f) for a, b, e, f in zip(x, y, ey, ex))
    return (lo, hi) if lo <= hi else None


def inside(low, high):
    """The doubles nearest low and high within [low, high]."""
    a, b = float(low), float(high)
    if Q(a) < low:
        a = math.nextafter(a, math.inf)
    if Q(b) > high:
        b = math.nextafter(b, -math.inf)
    return a, b


# ---------------------------------------------------------------------------
# The slope's rounding.

def slope_rounding(x, y):
    n = len(x)
    mx, my = sum(x) / n, sum(y) / n
    dx, dy = [v - mx for v in x], [v - my for v in y]
    sxx = sum(v * v for v in dx)
    b = sum(s * t for s, t in zip(dx, dy)) / sxx
    moves = sum(abs(s) * reading(w) + abs(t - 2 * b * s) * reading(v) for s, t, v, w in zip(dx, dy, x, y))
    computing = U * (8 * abs(b) + 4 * sum(abs(s * t) for s, t in zip(dx, dy)) / sxx)
    return b, moves / sxx + computing


# ---------------------------------------------------------------------------
# The rows.
#
# (name, what it guards, X, Y, whether the typed intercept is a decimal the
# points define: True, False, or None where the points lie on no line).

ROWS = []


def row(name, guards, xs, ys, intercept_defined=None, not_exact=False, intercept_rounding_at_most=None,
        shortest_intercept=False):
    ROWS.append(dict(name=name, guards=guards, x=list(xs), y=list(ys), intercept_defined=intercept_defined,
                     not_exact=not_exact, intercept_rounding_at_most=intercept_rounding_at_most,
                     shortest_intercept=shortest_intercept))


def on_line(slope, intercept, xs, places=None):
    s, c = Q(slope), Q(intercept)
    return [decimal_text(s * Q(v) + c) for v in xs]


# Stage 5, a decimal slope, and stage 7, a decimal intercept: the line the
# decimals define.
row("Y = X + 7, three points", "stage 5 (the decimal slope) and stage 7 (the defined intercept)",
    ["-4", "-7", "-2"], ["3", "0", "5"], intercept_defined=True)
X12 = ["99978131.4812", "100013385.9117", "99985540.0268", "100030919.1344", "99992705.0557", "100004561.7305",
       "99970016.3021", "100021377.8946", "99996430.5133", "100008872.0729", "99981119.6487", "100027742.3958"]
row("Y = 3.3 X - 3.16, twelve points near 1e8 with four decimals", "stages 5 and 7 far from zero",
    X12, on_line("3.3", "-3.16", X12), intercept_defined=True)
X1E10 = ["10000000000.5", "10000000012.25", "9999999987.75", "10000000003", "9999999991.5"]
row("Y = 10.25 X - 2, five points near 1e10", "stages 5 and 7 at the largest magnitudes typed",
    X1E10, on_line("10.25", "-2", X1E10), intercept_defined=True)

# Stage 3: the allowance of the slope's rounding in the test about the means.
X_MICRO = ["0.000000801", "0.000000867", "0.000001178", "0.000001017", "0.000001174", "0.000000964"]
row("Y = 0.0001 X - 0.065 near 1e-6", "stage 3: the slope's rounding allowed each point",
    X_MICRO, on_line("0.0001", "-0.065", X_MICRO), intercept_defined=True)
# The rounding of X, |b| ex_i, in each point's allowance: Y near 0 on a
# steep line, where it is most of a point's rounding.
X_EX = ["69.3", "62.4", "75.5", "69.7"]
row("Y = 220.024 - 3.1293 X at X = 69.3, 62.4, 75.5, 69.7", "stage 3: the rounding of X",
    X_EX, on_line("-3.1293", "220.024", X_EX), intercept_defined=True)
# Stage 3 itself: points off the line by some nine times their rounding,
# which the search (stage 6), forming intercepts 3000 away, would take for
# a line.
row("Y = 1.0001 X + 3000 written with 11 decimals near 1e-4", "stage 3: the residuals about the means",
    ["0.00011013", "0.00009232", "0.00009103", "0.00009693"],
    ["3000.00011014101", "3000.00009232923", "3000.0000910391", "3000.00009693969"], not_exact=True)

# Stage 5: the reading of the decimal slope, and each point's own rounding.
row("Y = 31415.9265 X + 7, three points", "stage 5: the reading of the decimal slope",
    ["1.02", "0.56", "1.34"], on_line("31415.9265", "7", ["1.02", "0.56", "1.34"]), intercept_defined=True)
X_FORM = ["-731", "-794", "-755", "-665"]
row("Y = 4.097 X - 14974.54 at X = -731, -794, -755, -665", "stage 5: the rounding of forming the intercepts",
    X_FORM, on_line("4.097", "-14974.54", X_FORM), intercept_defined=True)
row("Y = -X - 3.16, three points", "stage 5: the rounding of Y",
    ["1.07", "0.77", "1.11"], on_line("-1", "-3.16", ["1.07", "0.77", "1.11"]), intercept_defined=True)

# Stage 4: a flat line. Its intercept is Y within Y's own rounding.
row("constant Y -249.9999999999 near 1e-4", "stage 4: the flat line",
    ["0.00008288", "0.0001133", "0.00008783", "0.0001147", "0.00008589", "0.00011437", "0.00009543", "0.00010225"],
    ["-249.9999999999"] * 8, intercept_defined=True)
# Near the top of a binade Y's rounding, u |Y|, is most of a unit of its
# last place: the doubles within it of Y are Y and its two neighbours.
row("constant Y 2000000000000.05", "stage 4: the flat line's intercept",
    ["1", "2", "3", "4.5"], ["2000000000000.05"] * 4, intercept_defined=False,
    intercept_rounding_at_most=math.ulp(float("2000000000000.05")))

# The slope that does not stand clear of its rounding: values written with
# seventeen digits, a few units of their last place apart along no line.
row("seventeen digits a few units apart", "a slope within its rounding of 0",
    ["-5.834", "9.371", "12.96", "55.51"], ["123.45599999999999", "123.45599999999997", "123.45599999999996", "123.456"],
    not_exact=True)

# Stage 6: a slope found by search, its ends and the golden sections.
row("Y = 1.23456789 X + 7 at X = 0, 0, 0.0001, 0", "stage 6: a slope the points leave open",
    ["0", "0", "0.0001", "0"], ["7", "7", "7.000123456789", "7"], intercept_defined=True)
X5 = ["6.3", "-34.4", "-81.8", "-36.6", "96"]
row("Y = 41.4330933245 X + 0.13, five points", "stage 6: the golden sections",
    X5, on_line("41.4330933245", "0.13", X5), intercept_defined=True)
X3 = ["-894", "-945", "890"]
row("Y = 4.56789012345 X + 0.37 at X = -894, -945, 890", "stage 6: the golden sections narrow the slopes",
    X3, on_line("4.56789012345", "0.37", X3), intercept_defined=True)
# Two slopes within rounding, and the intercepts of only one of them hold
# the intercept the points define: the golden sections come to that one.
X_GOLD = ["-0.3", "0.2", "0.6", "-0.1", "0.9", "-0.3"]
row("Y = -0.619762069747 X - 0.000003, six points", "stage 6: the golden sections",
    X_GOLD, on_line("-0.619762069747", "-0.000003", X_GOLD), intercept_defined=True)
row("Y = -0.4510145626615 X - 80 at X = -13200, -900, -5800", "stage 6: the golden sections",
    ["-13200", "-900", "-5800"], on_line("-0.4510145626615", "-80", ["-13200", "-900", "-5800"]),
    intercept_defined=True)
X_REACH = ["-7.9", "5.7", "72.8", "24.1", "-7.5"]
row("Y = -9.56656168228 X + 0.5, five points", "stage 6: slopes within twice the slope's rounding",
    X_REACH, on_line("-9.56656168228", "0.5", X_REACH), intercept_defined=True)
X_EDGE = ["0.000099", "0.000101", "0.0001", "0.000099", "0.0001", "0.000099", "0.000099", "0.0001", "0.000099",
          "0.0001", "0.0001", "0.0001"]
row("Y = 1000000 - 0.001 X near 1e-4", "stage 6: the ends of the slopes, found by bisection",
    X_EDGE, on_line("-0.001", "1000000", X_EDGE), intercept_defined=False)
# Slopes searched that span some 2^28 doubles: the cap on the steps of the
# search must leave room for the halvings that bring the ends of the slopes
# to neighbouring doubles.
X_CAP = ["1000000.01", "1000000.03", "1000000.02", "1000000.05"]
row("Y = 4.56789 X + 0.0123456 at X = 1000000.01 .. 1000000.05", "stage 6: the ends of the slopes, to neighbouring doubles",
    X_CAP, on_line("4.56789", "0.0123456", X_CAP), intercept_defined=False)
X_REP = ["0.000000867", "0.000001133", "0.0000012", "0.000000867", "0.000001133", "0.0000012", "0.000000867",
         "0.000001133"]
row("Y = 0.99999 X + 7 at three X near 1e-6", "stage 6: the rounding of forming the intercepts",
    X_REP, on_line("0.99999", "7", X_REP), intercept_defined=True)
row("Y = 0.99999 X + 3000 at X = 0.01, 0.01, 0.0101", "stage 6: the intercepts of every slope within rounding",
    ["0.01", "0.01", "0.0101"], on_line("0.99999", "3000", ["0.01", "0.01", "0.0101"]), intercept_defined=False)

# Stage 7: an intercept that is no decimal, the shortest decimal within
# its rounding.
row("Y = (22 X - 7) / 3 at X = 103, 94, 118", "stage 7: the shortest decimal of the intercept",
    ["103", "94", "118"], ["753", "687", "863"], intercept_defined=False, shortest_intercept=True)
# ... which has all fifteen digits (MaxDecimalDigits) where its rounding is
# some tens of units of the last place.
row("Y = (2 X + 61) / 3 at X = 790, 484, 682", "stage 7: a shortest decimal of fifteen digits",
    ["790", "484", "682"], ["547", "343", "475"], intercept_defined=False, shortest_intercept=True)

# Stage 7: an intercept of 0, which has no last digit: defined where its
# interval is narrow beside the values.
row("Y = 2.5 X at X = 1, 2, 4", "stage 7: the intercept 0",
    ["1", "2", "4"], ["2.5", "5", "10"], intercept_defined=True)

# Stage 7: the intercepts of every slope within rounding spread by 2e-10,
# more than a thousandth of the typed intercept's last digit (1e-7): the
# points do not fix it, though the intercepts of the slope found alone
# would.
X_ALL = ["-4390", "-4340", "-4500"]
row("Y = -1.92942828588 X - 0.0000073 at X = -4390, -4340, -4500",
    "stage 7: the intercepts of every slope within rounding",
    X_ALL, on_line("-1.92942828588", "-0.0000073", X_ALL), intercept_defined=False)

# Stage 2 and the decimal's evidence: the slope's rounding, and a decimal
# slope the interval defines or not.
row("Y = 4.56789012345 X + 2.5 at X = 0, 3, 10, 0", "stage 2: the rounding of forming the slope",
    ["0", "3", "10", "0"], on_line("4.56789012345", "2.5", ["0", "3", "10", "0"]), intercept_defined=True)
X_SXY = ["35.7", "-83.7", "30.7", "0", "67.1"]
row("Y = -389.189611429 X + 0.5, five points", "stage 2: the rounding of the sum of products",
    X_SXY, on_line("-389.189611429", "0.5", X_SXY), intercept_defined=True)
row("Y = 1.1 X + 7 at X = 1, 1.01, 1", "stage 2: the rounding of Y moves the slope",
    ["1", "1.01", "1"], ["8.1", "8.111", "8.1"], intercept_defined=True)
row("X = Y + 2.51 at Y = 0.01, 0.01, 0.0099", "stage 2: the rounding of X moves the slope",
    ["2.51", "2.51", "2.5099"], ["0.01", "0.01", "0.0099"], intercept_defined=True)
row("Y = 7.31 X + 42.42 at X = 0, 0, 0.00000001", "the decimal's evidence: a slope the interval defines",
    ["0", "0", "0.00000001"], ["42.42", "42.42", "42.4200000731"], intercept_defined=True)


# ---------------------------------------------------------------------------
# Output.

def number(v):
    if v is None:
        return "NaN"
    return repr(float(v))


def strings(values):
    return "{" + ", ".join('"%s"' % v for v in values) + "}"


def doubles(values):
    return "{" + ", ".join(repr(v) for v in values) + "}"


def case(r):
    x, y = as_read(r["x"]), as_read(r["y"])
    line = typed_line(r["x"], r["y"])
    slopes = slopes_within(x, y)
    b, rounding = slope_rounding(x, y)
    if r["not_exact"]:
        assert line is None and slopes is None, r["name"] + ": a line passes within rounding"
        return dict(exact=False, slope="", slope_defined=False, intercept="", slopes=[], intercepts=[],
                    rounding=rounding)
    assert line is not None and slopes is not None, r["name"] + ": no line"
    slope, intercept = line
    assert slopes[0] <= slope <= slopes[1], r["name"]
    # The typed slope is the line's where the slope's interval defines it.
    slope_text = decimal_text(slope) if finite_decimal(slope) else ""
    slope_defined = False
    if slope_text:
        width = 2 * rounding
        margin = unit_of(slope_text) / (EVIDENCE * width)
        assert abs(margin - 1) > Q(1, 1000), r["name"] + ": the slope's evidence is too near its bound"
        slope_defined = margin >= 1
    intercept_text = decimal_text(intercept) if finite_decimal(intercept) else ""
    # Slopes and intercepts that lines within rounding have: with a
    # decimal slope the intercepts at it; otherwise the doubles just inside
    # the ends of the slopes and the middle of the intercepts at each (the
    # slopes the rule tries are doubles).
    allowed_intercepts = set()
    if slope_defined:
        allowed_slopes = []
        allowed_intercepts.update(inside(*intercepts_at(x, y, slope)))
    else:
        allowed_slopes = sorted(set(inside(slopes[0], slopes[1])))
        for beta in allowed_slopes:
            at = intercepts_at(x, y, Q(beta))
            if at is not None:
                allowed_intercepts.add(float((at[0] + at[1]) / 2))
    return dict(exact=True, slope=slope_text if slope_defined else "", slope_defined=slope_defined,
                intercept=intercept_text if r["intercept_defined"] else "",
                slopes=allowed_slopes, intercepts=sorted(allowed_intercepts), rounding=rounding)


def write_table():
    out = ["// Generated by tools/oracles/line_rule.py (exact rational arithmetic on the",
           "// decimals as typed and on the doubles as read; see the script). Do not edit:",
           "// run the script again instead.",
           "// {name, what the row guards, X, Y, exact, the defined slope (\"\": none),",
           "//  the defined intercept (\"\": none), the slope's rounding, slopes and",
           "//  intercepts of lines within rounding, the most the intercept's rounding",
           "//  may be (NaN: not checked), whether it is the shortest decimal within",
           "//  its rounding}",
           "const RuleCase kRuleCases[] = {"]
    for r in ROWS:
        c = case(r)
        out.append('    {"%s", "%s",\n     %s,\n     %s,\n     %s, "%s", "%s", %s,\n     %s,\n     %s, %s, %s},'
                   % (r["name"], r["guards"], strings(r["x"]), strings(r["y"]), "true" if c["exact"] else "false",
                      c["slope"], c["intercept"], number(c["rounding"]), doubles(c["slopes"]),
                      doubles(c["intercepts"]), number(r["intercept_rounding_at_most"]),
                      "true" if r["shortest_intercept"] else "false"))
    out.append("};")
    os.makedirs(os.path.dirname(TABLE), exist_ok=True)
    with open(TABLE, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    write_table()
