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

#include "SumtrixLib/BoundedArray.hpp"

namespace SumtrixLib {

// The unit roundoff u: half the distance from 1 to the next double.
inline constexpr double UnitRoundoff = std::numeric_limits<double>::epsilon() / 2;

// The rounding of a value as read: the most the nearest double can be off
// its decimal, u |v|, and no less than the spacing of the subnormals (the
// half of it that rounding to nearest leaves is no double).
inline double readingOf(double v)
{
    return std::max(UnitRoundoff * std::fabs(v), std::numeric_limits<double>::denorm_min());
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
inline double differenceRounding(double x, double y)
{
    return readingOf(x) + readingOf(y) + UnitRoundoff * std::fabs(x - y);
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

// The differences x(i) - y(i) of two columns as read.
template <class X, class Y>
RoundingInterval commonDifference(std::int64_t n, X x, Y y)
{
    return valuesWithin(
        n, [&](std::int64_t i) { return x(i) - y(i); },
        [&](std::int64_t i) { return differenceRounding(x(i), y(i)); });
}

// Whether the values v(1..n) as read (a column of data) are one value
// within their rounding: equal values always are.
inline bool oneValueWithinRounding(const BoundedArray<double>& v, std::int64_t n)
{
    const auto at = [&v](std::int64_t i) { return v(static_cast<std::int32_t>(i)); };
    return !valuesWithin(n, at, [&](std::int64_t i) { return readingOf(at(i)); }).empty();
}

namespace detail {

// Neumaier's compensated sum: within about 2 u of the exact sum of its
// terms, however many there are.
class CompensatedSum {
public:
    void add(double v)
    {
        const double t = m_sum + v;
        m_correction += std::fabs(m_sum) >= std::fabs(v) ? (m_sum - t) + v : (v - t) + m_sum;
        m_sum = t;
    }
    double value() const { return m_sum + m_correction; }

private:
    double m_sum = 0.0, m_correction = 0.0;
};

// The power of two by which values of largest magnitude `largest` are
// scaled so that their squares and products stay well inside the double
// range: 2^-e with 2^e about `largest`, or 1 for values that need none.
inline int scaleExponent(double largest)
{
    constexpr double High = 0x1p+400, Low = 0x1p-400;
    if (!(largest > 0.0) || (largest < High && largest >= Low))
        return 0;
    return std::ilogb(largest);
}

} // namespace detail

// The straight line of y on x through points whose coordinates carry
// rounding, and whether the points lie on it within that rounding.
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
// Where the data's squares would leave the double range, the coordinates
// are scaled by powers of two first, 2^-xExponent and 2^-yExponent, which
// is exact; the members marked "scaled" are in those units.
struct LineWithinRounding {
    bool vertical = false;   // the x are one value within rounding: no line of y on x
    bool exact = false;      // every point lies on the line within its rounding
    // In the data's units (not finite where they leave the double range).
    double slope = std::numeric_limits<double>::quiet_NaN();
    double slopeRounding = std::numeric_limits<double>::quiet_NaN();
    double meanX = std::numeric_limits<double>::quiet_NaN();
    // Scaled.
    int xExponent = 0, yExponent = 0;
    double scaledSlope = std::numeric_limits<double>::quiet_NaN();
    double scaledSlopeRounding = std::numeric_limits<double>::quiet_NaN();
    double scaledMeanX = std::numeric_limits<double>::quiet_NaN();
    double scaledMeanY = std::numeric_limits<double>::quiet_NaN();
    RoundingInterval values;   // the numbers within e_i of every residual v_i about the means

    // Whether the points lie on an exact line of slope b (within the
    // slope's rounding).
    bool allowsSlope(double b) const
    {
        if (!exact)
            return false;
        const double scaled = std::ldexp(b, xExponent - yExponent);
        return std::fabs(scaledSlope - scaled) <= scaledSlopeRounding + roundingOf(std::fabs(scaled));
    }
    // Whether the points lie on an exact line of intercept a. The line
    // through the means has the intercept my - b mx; the exact line's lies
    // within the residuals' common values and the slope's rounding times
    // |mx| of it.
    bool allowsIntercept(double a) const
    {
        if (!exact)
            return false;
        const double scaled = std::ldexp(a, -yExponent);
        const double through = scaledMeanY - scaledSlope * scaledMeanX;
        const double widen = scaledSlopeRounding * std::fabs(scaledMeanX)
                             + roundingOf(std::fabs(scaledMeanY) + std::fabs(scaledSlope * scaledMeanX)
                                          + std::fabs(scaled));
        const double d = scaled - through;
        return values.low - widen <= d && d <= values.high + widen;
    }
};

// The line through (x(i), y(i)), i = 1..n, whose coordinates are within
// ex(i) and ey(i) of their exact values (readingOf(x(i)) and
// readingOf(y(i)) for data as read).
template <class X, class Y, class EX, class EY>
LineWithinRounding lineWithinRounding(std::int64_t n, X x, Y y, EX ex, EY ey)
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
    const int sx = detail::scaleExponent(largestX), sy = detail::scaleExponent(largestY);
    const auto X_ = [&](std::int64_t i) { return std::ldexp(x(i), -sx); };
    const auto Y_ = [&](std::int64_t i) { return std::ldexp(y(i), -sy); };
    const auto EX_ = [&](std::int64_t i) { return std::ldexp(ex(i), -sx); };
    const auto EY_ = [&](std::int64_t i) { return std::ldexp(ey(i), -sy); };

    const double N = static_cast<double>(n);
    detail::CompensatedSum sx0, sy0;
    for (std::int64_t i = 1; i <= n; ++i) {
        sx0.add(X_(i));
        sy0.add(Y_(i));
    }
    const double mx = sx0.value() / N, my = sy0.value() / N;
    // The deviations from the rounded means, corrected by their own mean.
    detail::CompensatedSum cx0, cy0;
    for (std::int64_t i = 1; i <= n; ++i) {
        cx0.add(X_(i) - mx);
        cy0.add(Y_(i) - my);
    }
    const double cx = cx0.value() / N, cy = cy0.value() / N;
    const auto dx = [&](std::int64_t i) { return (X_(i) - mx) - cx; };
    const auto dy = [&](std::int64_t i) { return (Y_(i) - my) - cy; };
    detail::CompensatedSum sxx, sxy;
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
    line.xExponent = sx;
    line.yExponent = sy;
    line.scaledSlope = b;
    line.scaledSlopeRounding = slopeRounding;
    line.scaledMeanX = mx + cx;
    line.scaledMeanY = my + cy;
    line.slope = std::ldexp(b, sy - sx);
    line.slopeRounding = std::ldexp(slopeRounding, sy - sx);
    line.meanX = std::ldexp(mx + cx, sx);
    for (std::int64_t i = 1; i <= n && !line.values.empty(); ++i) {
        const double u = dx(i), v = dy(i);
        const double bound = EY_(i) + std::fabs(b) * EX_(i) + slopeRounding * std::fabs(u)
                             + UnitRoundoff * (2.0 * std::fabs(v) + 3.0 * std::fabs(b * u));
        line.values.add(v - b * u, bound);
    }
    // A slope that does not stand clear of its rounding makes a certain
    // line only of points whose y are one value.
    line.exact = !line.values.empty()
                 && (std::fabs(b) > slopeRounding || !valuesWithin(n, Y_, EY_).empty());
    return line;
}

// The line of y(1..n) on x(1..n), data as read.
inline LineWithinRounding lineWithinRounding(const BoundedArray<double>& x, const BoundedArray<double>& y,
                                             std::int64_t n)
{
    const auto at = [](const BoundedArray<double>& a) {
        return [&a](std::int64_t i) { return a(static_cast<std::int32_t>(i)); };
    };
    const auto reading = [](const BoundedArray<double>& a) {
        return [&a](std::int64_t i) { return readingOf(a(static_cast<std::int32_t>(i))); };
    };
    return lineWithinRounding(n, at(x), at(y), reading(x), reading(y));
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

// The power p for which values times 2^p (an exact scaling) have sums of
// squares and of fourth powers, over millions of rows, far inside the double
// range, `largest` their largest magnitude: 0 for values within 2^-128 ..
// 2^128 or all 0; small values are brought up to [1, 2), large values down
// to [2^127, 2^128) only, so that their small values keep their digits
// (those below 2^-180 of the largest would vanish if it were brought to 1).
inline int sumScaleFor(double largest)
{
    if (largest == 0 || !std::isfinite(largest)
        || (largest >= std::ldexp(1.0, -128) && largest <= std::ldexp(1.0, 128)))
        return 0;
    return largest > 1 ? 127 - std::ilogb(largest) : -std::ilogb(largest);
}

// Every element of `a` times 2^power, which is exact while the values stay
// normal doubles.
inline void scaleByPowerOfTwo(BoundedArray<double>& a, int power)
{
    for (double& v : a.data())
        v = std::ldexp(v, power);
}

} // namespace SumtrixLib
