#pragma once
// Zero within rounding: whether quantities that are zero, or equal to each
// other, in exact arithmetic are so within the rounding of the values they
// are computed from. One rule for every such decision of the library and
// of the program that uses it: the residual of a point on a fitted line,
// the spread of a set of values (a variance, a sum of squares about a mean
// or about a line), the difference of an estimate from the value a test
// puts to it.
//
// The rule. Every value that was read or typed is the double nearest to
// its decimal, within u |value| of it (u = eps / 2, the unit roundoff):
// that is the value's own rounding, readingOf(). Every addition,
// subtraction or product adds at most u times the magnitude of its result.
// A quantity formed from such values in up to three steps (a difference
// x - y, a residual y - a - b x of a given line, a ratio) is therefore
// within
//     roundingOf(T) = 4 u T
// of its value in exact arithmetic, T the sum of the magnitudes of the
// terms it is formed from (|x| + |y|; |y| + |b x| + |a|): u for each value
// as read and u for each step. The bound is the rounding itself, not a
// margin over it: data that scatter by a few times these amounts are data
// that scatter, and keep their numbers.
//
// A spread is judged on its values, never on its sum of squares. A sum of
// n terms formed one after the other carries up to (n - 1) u times the sum
// of their magnitudes: the plain two-pass sum of squares of n equal values
// about a mean that rounding put d away from them is n d^2 (6e-29 for
// twenty values 5.6), and a bound on such sums would have to grow with n
// (d can reach n u max|value|), which would call real spreads of large
// samples zero. Values v_1 .. v_n, each known within e_i of its exact
// value, are instead one value within rounding when a single number lies
// within e_i of every one of them,
//     max_i (v_i - e_i) <= min_i (v_i + e_i),
// and then their spread about any mean is zero within rounding however it
// is summed. The test needs no mean and no sum, so it is the same for ten
// values and for a million.
//
// What stays a spread: a column of values of size M is one value only when
// it spreads by at most 2 u M, about 2e-16 M (two neighbouring doubles);
// a difference of such values when they spread by 4 u M. Values written
// with fewer than sixteen significant digits that differ in any digit
// spread by more.
//
// The ends of the double range: a bound is formed as a sum of u times each
// magnitude, never as u times a sum, so that it does not overflow where the
// values themselves are finite; a value that is not finite (a difference
// beyond the double range) is no evidence of a zero spread. Below the
// normal range a value as read is within half the smallest subnormal of its
// decimal, which readingOf() does not undercut. The line of y on x is
// judged on the data scaled by powers of two (exact) where their sums of
// squares would leave the double range.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "SumtrixLib/BoundedArray.hpp"
#include "SumtrixLib/PowerOfTwoScale.hpp"
#include "SumtrixLib/Runtime.hpp"

namespace SumtrixLib {

// The unit roundoff u: half the distance from 1 to the next double.
inline constexpr double UnitRoundoff = std::numeric_limits<double>::epsilon() / 2;

// The rounding of a value as read: the most the nearest double can be off
// its decimal, u |v|, and no less than the spacing of the subnormals (the
// half of it that rounding to nearest leaves is no double).
//
// Values given times 2^power (an exact scaling, see sumScaleFor) keep the
// floor of the values as read: the spacing of the subnormals times 2^power.
inline double readingOf(double v, int power = 0)
{
    return std::max(UnitRoundoff * std::fabs(v), std::ldexp(std::numeric_limits<double>::denorm_min(), power));
}

// 4 u T: the most that rounding leaves of a quantity that is 0 in exact
// arithmetic, formed in up to three steps from values as read whose
// magnitudes add up to T.
inline double roundingOf(double terms)
{
    return 4.0 * UnitRoundoff * terms;
}

// Whether `value`, formed from terms whose magnitudes add up to `terms`, is
// zero within rounding.
inline bool zeroWithinRounding(double value, double terms)
{
    return std::fabs(value) <= roundingOf(terms);
}

// How far the rounding of a point (x, y) as read can have moved it off a
// line of slope b.
inline double readingOffLine(double x, double y, double b)
{
    return readingOf(y) + std::fabs(b) * readingOf(x);
}

// The rounding of x - y formed from x and y as read: theirs and the
// subtraction's, each bounded on its own so that the sum cannot overflow
// while x and y are finite.
inline double differenceRounding(double x, double y, int power = 0)
{
    return readingOf(x, power) + readingOf(y, power) + UnitRoundoff * std::fabs(x - y);
}

// The numbers within rounding of every value of a set: [low, high], empty
// when there is none (the values are not one value within rounding).
struct RoundingInterval {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();

    // Keeps the numbers within `bound` of `value`. A value or bound that is
    // not finite (a difference beyond the double range) leaves none: it is
    // no evidence of a zero spread.
    void add(double value, double bound)
    {
        if (!std::isfinite(value) || !std::isfinite(bound)) {
            low = std::numeric_limits<double>::infinity();
            high = -low;
            return;
        }
        low = std::max(low, value - bound);
        high = std::min(high, value + bound);
    }
    bool empty() const { return !(low <= high); }
    bool holds(double v) const { return low <= v && v <= high; }
};

// The values value(1..n), each within bound(i) of its exact value: the
// numbers within bound(i) of each. They are one value within rounding
// (their spread is zero) when the interval is not empty, and that value is
// zero within rounding when it holds 0.
template <class Value, class Bound>
RoundingInterval valuesWithin(std::int64_t n, Value value, Bound bound)
{
    RoundingInterval r;
    for (std::int64_t i = 1; i <= n && !r.empty(); ++i)
        r.add(value(i), bound(i));
    return r;
}

// The same of values formed in a few steps from terms whose magnitudes add
// up to terms(i): each within roundingOf(terms(i)).
template <class Value, class Terms>
RoundingInterval commonValue(std::int64_t n, Value value, Terms terms)
{
    return valuesWithin(n, value, [&](std::int64_t i) { return roundingOf(terms(i)); });
}

// The differences x(i) - y(i) of two columns as read (times 2^power).
template <class X, class Y>
RoundingInterval commonDifference(std::int64_t n, X x, Y y, int power = 0)
{
    return valuesWithin(
        n, [&](std::int64_t i) { return x(i) - y(i); },
        [&](std::int64_t i) { return differenceRounding(x(i), y(i), power); });
}

// The values v(1..n) as read (a column of data, times 2^power): the numbers
// within rounding of each.
inline RoundingInterval columnInterval(const BoundedArray<double>& v, std::int64_t n, int power = 0)
{
    const auto at = [&v](std::int64_t i) { return v(static_cast<std::int32_t>(i)); };
    return valuesWithin(n, at, [&](std::int64_t i) { return readingOf(at(i), power); });
}

// Whether they are one value within their rounding: equal values always
// are.
inline bool oneValueWithinRounding(const BoundedArray<double>& v, std::int64_t n, int power = 0)
{
    return !columnInterval(v, n, power).empty();
}

// Neumaier's compensated sum: within about 2 u of the exact sum of its
// terms, however many there are. The plain sum is checked as every sum of
// the library is: an addition beyond the double range fails and adds
// nothing.
class CompensatedSum {
public:
    void add(double v) { addAs(v, checkedAdd(m_sum, v)); }
    // add(v) where the caller has formed t = sum + v itself (a sum that
    // notes an overflow instead of raising it).
    void addAs(double v, double t)
    {
        m_correction += std::fabs(m_sum) >= std::fabs(v) ? (m_sum - t) + v : (v - t) + m_sum;
        m_sum = t;
    }
    double value() const { return m_sum + m_correction; }
    // The plain sum.
    double sum() const { return m_sum; }
    // The sum over n rounded to a double is `mean`; what that rounding left
    // out, (sum - n mean) / n, formed exactly up to its own last bit: mean +
    // meanResidual(mean, n) is the mean to about u^2.
    double meanResidual(double mean, double n) const { return (std::fma(-mean, n, m_sum) + m_correction) / n; }

private:
    double m_sum = 0.0, m_correction = 0.0;
};


// The decimals in [low, high] with the fewest significant digits, at most
// `most` of them: 0 first when the interval holds it (the shortest decimal
// of all), then those of one significant digit, of two, ... up to
// MaxDecimalDigits; of one length those nearest the middle of the interval
// first. Each is the double nearest its decimal, as a value typed with
// those digits is read. Empty when the interval is empty or not finite, or
// holds no decimal of up to MaxDecimalDigits digits.
inline constexpr int MaxDecimalDigits = 15;
struct ShortDecimal {
    double value;
    double unit;   // 10^k, the unit of its last digit (infinite for 0)
};
std::vector<ShortDecimal> shortDecimalsWithin(double low, double high, std::size_t most);
// The first of them: NaN when there is none.
double shortestDecimalWithin(double low, double high);

// How many times the width of an interval the unit of a decimal's last
// digit must be for the interval to define that decimal: the digits that
// the interval resolves beyond it (three and more) all came out 0, as they
// do for the decimals a user typed. A slope of 1 within 2e-9 is one; a slope
// of 1234570 within 1234562 .. 1234573 is merely the shortest of a dozen.
inline constexpr double DecimalEvidence = 1000;
// The shortest decimal that [low, high] defines: NaN when it defines none.
// 0, whose unit is none, is defined where the interval is narrow beside
// `magnitude`, the size of the values it was formed from.
double definedDecimalWithin(double low, double high, double magnitude);

// The straight line of y on x through points whose coordinates carry
// rounding, whether the points lie on it within that rounding, and, when
// they do, the line itself: the one their decimals define.
//
// Each coordinate is known within its own rounding, ex_i and ey_i: that of
// the value as read (readingOf), or of the few steps that formed it. The
// slope is the least-squares slope b = Sxy / Sxx, its sums formed about
// the means with compensated sums (so that they carry no rounding that
// grows with n), the means corrected by the mean deviation from them.
//
// Carried through the fit: moving x_j by dx'_j and y_j by dy'_j moves b, to
// first order, by
//     sum_j (dx_j dy'_j + (dy_j - 2 b dx_j) dx'_j) / Sxx
// (dx_j, dy_j the deviations from the means; the means' own moves drop out
// since the deviations sum to 0), so the rounding of the coordinates moves
// it by at most sum_j (|dx_j| ey_j + |dy_j - 2 b dx_j| ex_j) / Sxx. The
// computation of b adds the rounding of the deviations and of their
// products, u (8 |b| + 4 sum_j |dx_j dy_j| / Sxx): together slopeRounding.
//
// Points on a line y = alpha + beta x in exact arithmetic leave residuals
// about the means v_i = dy_i - b dx_i = eta_i - mean(eta) + (beta - b) dx_i,
// where |eta_i| <= ey_i + |b| ex_i is what rounding moved the point off
// the line: the v_i are one value within
//     e_i = ey_i + |b| ex_i + slopeRounding |dx_i| + u (2 |dy_i| + 3 |b dx_i|)
// (the last term the rounding of forming v_i), and that is the test. The
// residuals are formed about the means so that the rounding of the
// computation stays of the size of the deviations, not of the values.
//
// A certain line also needs its slope to stand clear of its own rounding:
// where |b| <= slopeRounding, a flat line fits as well as a sloping one.
// Such points are on an exact line only when their y are one value (a flat
// line); otherwise they are ordinary data.
//
// The line of points on an exact line. The points fix it only within their
// rounding, and data people type lie on lines of few digits: a constant
// difference (slope 1), a slope such as 0.5 or 2345.678 and an intercept
// such as -0.065 or 3000. The slope is therefore the shortest decimal
// within slopeRounding of b that the interval defines (DecimalEvidence) and
// for which an intercept lies within rounding of every point, y_i - beta
// x_i within
//     ey_i + |beta| ex_i + u |beta x_i| + u |y_i - beta x_i|
// (the points' rounding, the reading of beta itself and the one rounding of
// forming y - beta x), and the intercept the shortest decimal among those
// (`intercepts`; `interceptDefined` where the digits they resolve beyond
// it came out 0): the line the decimals typed define, with b = 1 and
// a = -0.25 for X = Y + 0.25 near 1.7e9, where the least-squares intercept
// carries the slope's rounding times the mean of x, many units. Points on a
// flat line have the slope 0 and the shortest decimal within rounding of
// their y. Points whose slope has no such decimal lie on an exact line
// only where some slope near b leaves them a common intercept (the test
// about the means judges each point apart, which a point far from the
// others makes loose); the line is the least-squares one (or, where that
// misses a point, the one that fits best), with the shortest decimal among
// its intercepts, and `slopes` and `intercepts` hold the lines within
// rounding of every point.
//
// Where the data's squares would leave the double range they are scaled by
// powers of two first (exact; sumScaleFor). The decimals are those of the
// data as read: values given times 2^decimalsPower (an evaluation's
// scaled data) are brought back to them before the digits are counted.
struct LineWithinRounding {
    bool vertical = false;   // the x are one value within rounding: no line of y on x
    bool exact = false;      // every point lies on the line within its rounding
    // In the units of the values given (not finite where they leave the
    // double range).
    double slope = std::numeric_limits<double>::quiet_NaN();           // b
    double slopeRounding = std::numeric_limits<double>::quiet_NaN();
    double meanX = std::numeric_limits<double>::quiet_NaN();
    // On an exact line: the line, the slopes within rounding (the one
    // decimal slope, or b within slopeRounding) and the intercepts within
    // rounding of every point for that slope.
    double lineSlope = std::numeric_limits<double>::quiet_NaN();
    double lineIntercept = std::numeric_limits<double>::quiet_NaN();
    RoundingInterval slopes, intercepts;
    bool decimalSlope = false;       // the slope is a decimal its interval defines
    bool interceptDefined = false;   // and so is the intercept (DecimalEvidence)
    RoundingInterval values;     // the numbers within e_i of every residual v_i about the means

    // Whether the points lie on an exact line of slope b, or of intercept
    // a: the line's own, or, where the points do not fix it, one within
    // rounding of it.
    bool allowsSlope(double b) const { return exact && slopes.holds(b); }
    bool allowsIntercept(double a) const { return exact && intercepts.holds(a); }
    // The most the line's intercept can be off the exact one: 0 when the
    // points fix it to one double.
    double interceptRounding() const
    {
        if (!exact)
            return std::numeric_limits<double>::quiet_NaN();
        return std::max(lineIntercept - intercepts.low, intercepts.high - lineIntercept);
    }
    double slopeRoundingOfLine() const
    {
        if (!exact)
            return std::numeric_limits<double>::quiet_NaN();
        return std::max(lineSlope - slopes.low, slopes.high - lineSlope);
    }
};

// The line through (x(i), y(i)), i = 1..n, whose coordinates are within
// ex(i) and ey(i) of their exact values (readingOf(x(i)) and
// readingOf(y(i)) for data as read).
template <class X, class Y, class EX, class EY>
LineWithinRounding lineWithinRounding(std::int64_t n, X x, Y y, EX ex, EY ey, int decimalsPower = 0)
{
    LineWithinRounding line;
    line.vertical = !valuesWithin(n, x, ex).empty();
    if (line.vertical || n < 2)
        return line;
    double largestX = 0.0, largestY = 0.0;
    for (std::int64_t i = 1; i <= n; ++i) {
        largestX = std::max(largestX, std::fabs(x(i)));
        largestY = std::max(largestY, std::fabs(y(i)));
    }
    if (!std::isfinite(largestX) || !std::isfinite(largestY))
        return line;
    const int sx = sumScaleFor(largestX), sy = sumScaleFor(largestY);
    const auto X_ = [&](std::int64_t i) { return std::ldexp(x(i), sx); };
    const auto Y_ = [&](std::int64_t i) { return std::ldexp(y(i), sy); };
    const auto EX_ = [&](std::int64_t i) { return std::ldexp(ex(i), sx); };
    const auto EY_ = [&](std::int64_t i) { return std::ldexp(ey(i), sy); };

    const double N = static_cast<double>(n);
    CompensatedSum sx0, sy0;
    for (std::int64_t i = 1; i <= n; ++i) {
        sx0.add(X_(i));
        sy0.add(Y_(i));
    }
    const double mx = sx0.value() / N, my = sy0.value() / N;
    // The deviations from the rounded means, corrected by their own mean.
    CompensatedSum cx0, cy0;
    for (std::int64_t i = 1; i <= n; ++i) {
        cx0.add(X_(i) - mx);
        cy0.add(Y_(i) - my);
    }
    const double cx = cx0.value() / N, cy = cy0.value() / N;
    const auto dx = [&](std::int64_t i) { return (X_(i) - mx) - cx; };
    const auto dy = [&](std::int64_t i) { return (Y_(i) - my) - cy; };
    CompensatedSum sxx, sxy;
    double products = 0.0;
    for (std::int64_t i = 1; i <= n; ++i) {
        const double u = dx(i), v = dy(i);
        sxx.add(u * u);
        sxy.add(u * v);
        products += std::fabs(u * v);
    }
    const double Sxx = sxx.value();
    const double b = sxy.value() / Sxx;
    if (!(Sxx > 0.0) || !std::isfinite(Sxx) || !std::isfinite(b))
        return line;
    double moves = 0.0;
    for (std::int64_t i = 1; i <= n; ++i) {
        const double u = dx(i), v = dy(i);
        moves += std::fabs(u) * EY_(i) + std::fabs(v - 2.0 * b * u) * EX_(i);
    }
    const double slopeRounding = moves / Sxx + UnitRoundoff * (8.0 * std::fabs(b) + 4.0 * products / Sxx);
    // Scaled slopes and intercepts in the units given.
    const auto slopeAsGiven = [&](double s) { return std::ldexp(s, sx - sy); };
    const auto interceptAsGiven = [&](double a) { return std::ldexp(a, -sy); };
    line.slope = slopeAsGiven(b);
    line.slopeRounding = slopeAsGiven(slopeRounding);
    line.meanX = std::ldexp(mx + cx, -sx);
    for (std::int64_t i = 1; i <= n && !line.values.empty(); ++i) {
        const double u = dx(i), v = dy(i);
        const double bound = EY_(i) + std::fabs(b) * EX_(i) + slopeRounding * std::fabs(u)
                             + UnitRoundoff * (2.0 * std::fabs(v) + 3.0 * std::fabs(b * u));
        line.values.add(v - b * u, bound);
    }
    // A slope that does not stand clear of its rounding makes a certain
    // line only of points whose y are one value.
    const RoundingInterval flat = valuesWithin(n, Y_, EY_);
    if (line.values.empty() || !(std::fabs(b) > slopeRounding || !flat.empty()))
        return line;

    // The line: the decimals the intervals define, in the data's units; an
    // intercept the shortest decimal within its interval (where the
    // interval does not define it, the caller says how open it is), or the
    // middle of the interval where it holds none.
    double largestTerms = 0.0;
    for (std::int64_t i = 1; i <= n; ++i)
        largestTerms = std::max(largestTerms, std::fabs(Y_(i)) + std::fabs(b * X_(i)));
    // The intercept among `scaled`, defined by `all` (the intercepts of
    // every slope within rounding).
    const auto shortestIntercept = [&](const RoundingInterval& scaled, const RoundingInterval& all) {
        const auto inData = [&](double v) { return std::ldexp(v, -sy - decimalsPower); };
        const auto fromData = [&](double v) { return std::ldexp(v, sy + decimalsPower); };
        const double defined = fromData(definedDecimalWithin(inData(all.low), inData(all.high), inData(largestTerms)));
        line.interceptDefined = scaled.holds(defined);
        if (line.interceptDefined)
            return defined;
        const double a = fromData(shortestDecimalWithin(inData(scaled.low), inData(scaled.high)));
        return scaled.holds(a) ? a : std::midpoint(scaled.low, scaled.high);
    };
    const auto setLine = [&](double slope, RoundingInterval slopes, double intercept, RoundingInterval intercepts) {
        line.exact = true;
        line.lineSlope = slopeAsGiven(slope);
        line.slopes = {slopeAsGiven(slopes.low), slopeAsGiven(slopes.high)};
        line.lineIntercept = interceptAsGiven(intercept);
        line.intercepts = {interceptAsGiven(intercepts.low), interceptAsGiven(intercepts.high)};
    };
    if (!flat.empty()) {
        line.decimalSlope = true;
        setLine(0.0, {0.0, 0.0}, shortestIntercept(flat, flat), flat);
        return line;
    }
    // The intercept y_i - beta x_i of point i, formed with one rounding,
    // and how far rounding can have moved it: the point's as read, the
    // forming's, and that of beta itself when it is the double nearest a
    // decimal.
    const auto interceptOf = [&](std::int64_t i, double beta, bool decimal) {
        const double v = std::fma(-beta, X_(i), Y_(i));
        const double bound = EY_(i) + std::fabs(beta) * EX_(i)
                             + UnitRoundoff * ((decimal ? std::fabs(beta * X_(i)) : 0.0) + std::fabs(v));
        return std::pair{v, bound};
    };
    // The intercepts within rounding of every point for the slope beta.
    const auto interceptsFor = [&](double beta, bool decimal) {
        RoundingInterval r;
        for (std::int64_t i = 1; i <= n && !r.empty(); ++i) {
            const auto [v, bound] = interceptOf(i, beta, decimal);
            r.add(v, bound);
        }
        return r;
    };
    const double slopeWidth = slopeAsGiven(2.0 * slopeRounding);
    for (const ShortDecimal& candidate :
         shortDecimalsWithin(slopeAsGiven(b - slopeRounding), slopeAsGiven(b + slopeRounding), 8)) {
        if (!(candidate.unit >= DecimalEvidence * slopeWidth))
            break;
        const double scaled = std::ldexp(candidate.value, sy - sx);
        const RoundingInterval a = interceptsFor(scaled, true);
        if (a.empty())
            continue;
        line.decimalSlope = true;
        setLine(scaled, {scaled, scaled}, shortestIntercept(a, a), a);
        return line;
    }
    // No decimal slope. The test above allowed each residual the slope's
    // rounding over its own distance from the mean of x, apart from the
    // others; whether one line passes within rounding of every point is
    // decided by the slopes themselves: the intercepts for slope beta spread
    // by g(beta) = max(v_i - B_i) - min(v_i + B_i), convex in beta, and
    // the points lie on a line where g <= 0 for a beta within the slope's
    // rounding of b (a point far from the others leaves the near ones that
    // scatter no line, though it makes the slope's rounding large).
    const auto spreadFor = [&](double beta) {
        double low = -std::numeric_limits<double>::infinity(), high = std::numeric_limits<double>::infinity();
        for (std::int64_t i = 1; i <= n; ++i) {
            const auto [v, bound] = interceptOf(i, beta, false);
            low = std::max(low, v - bound);
            high = std::min(high, v + bound);
        }
        return low - high;
    };
    double lo = b - 2.0 * slopeRounding, hi = b + 2.0 * slopeRounding, best = b;
    double bestSpread = spreadFor(b);
    // Golden-section search of the convex g down to neighbouring doubles.
    constexpr double Ratio = 0.3819660112501051;
    for (int k = 0; k < 200 && bestSpread > 0; ++k) {
        const double m1 = lo + Ratio * (hi - lo), m2 = hi - Ratio * (hi - lo);
        if (!(lo < m1 && m1 < m2 && m2 < hi))
            break;
        const double g1 = spreadFor(m1), g2 = spreadFor(m2);
        if (g1 <= g2)
            hi = m2;
        else
            lo = m1;
        if (std::min(g1, g2) < bestSpread) {
            bestSpread = std::min(g1, g2);
            best = g1 <= g2 ? m1 : m2;
        }
    }
    if (bestSpread > 0)
        return line;
    // The slopes of lines within rounding of every point, [low, high]
    // about the best (bisection of the convex g), and the intercepts they
    // have: the exact line's lies among them.
    const auto edge = [&](double outside, double inside) {
        if (spreadFor(outside) <= 0)
            return outside;
        for (int k = 0; k < 200; ++k) {
            const double middle = std::midpoint(outside, inside);
            if (middle == outside || middle == inside)
                break;
            (spreadFor(middle) <= 0 ? inside : outside) = middle;
        }
        return inside;
    };
    const double low = edge(b - 2.0 * slopeRounding, best), high = edge(b + 2.0 * slopeRounding, best);
    // The line is the least-squares one where it lies within rounding of
    // every point, else the one that fits best.
    const double slope = low <= b && b <= high && spreadFor(b) <= 0 ? b : best;
    const RoundingInterval at = interceptsFor(slope, false);
    RoundingInterval a = at;
    for (double beta : {low, high}) {
        const RoundingInterval more = interceptsFor(beta, false);
        if (!more.empty())
            a = {std::min(a.low, more.low), std::max(a.high, more.high)};
    }
    setLine(slope, {low, high}, shortestIntercept(at, a), a);
    return line;
}

// The line of y(1..n) on x(1..n), data as read times 2^decimalsPower.
inline LineWithinRounding lineWithinRounding(const BoundedArray<double>& x, const BoundedArray<double>& y,
                                             std::int64_t n, int decimalsPower = 0)
{
    const auto at = [](const BoundedArray<double>& a) {
        return [&a](std::int64_t i) { return a(static_cast<std::int32_t>(i)); };
    };
    const auto reading = [decimalsPower](const BoundedArray<double>& a) {
        return [&a, decimalsPower](std::int64_t i) { return readingOf(a(static_cast<std::int32_t>(i)), decimalsPower); };
    };
    return lineWithinRounding(n, at(x), at(y), reading(x), reading(y), decimalsPower);
}

// The outcome of a test whose spread is zero within rounding: the data
// decide it. A difference (of a mean from the value tested, of an
// estimate, of two variances) that is not zero within rounding is certain:
// the statistic is infinite with the difference's sign and P is 0. One that
// is zero within rounding leaves 0 / 0: no statistic and no P (NaN).
struct DecidedTest {
    double statistic = std::numeric_limits<double>::quiet_NaN();
    double P = std::numeric_limits<double>::quiet_NaN();
};
inline DecidedTest testWithoutSpread(double difference, bool differenceIsZero)
{
    DecidedTest t;
    if (!differenceIsZero && !std::isnan(difference)) {
        t.statistic = std::copysign(std::numeric_limits<double>::infinity(), difference);
        t.P = 0.0;
    }
    return t;
}

} // namespace SumtrixLib
