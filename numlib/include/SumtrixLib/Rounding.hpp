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
#include <span>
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
// A loop over a column forms that floor once (ReadingFloor), not for each
// of its values.
struct ReadingFloor {
    double value = std::numeric_limits<double>::denorm_min();
    ReadingFloor() = default;
    explicit ReadingFloor(int power) : value(std::ldexp(std::numeric_limits<double>::denorm_min(), power)) {}
};
inline double readingOf(double v, ReadingFloor floor)
{
    return std::max(UnitRoundoff * std::fabs(v), floor.value);
}
inline double readingOf(double v)
{
    return readingOf(v, ReadingFloor());
}
inline double readingOf(double v, int power)
{
    return readingOf(v, ReadingFloor(power));
}

// How many roundings a quantity formed in up to three steps from values
// as read carries, each of at most u times the sum of the magnitudes of
// its terms: one for the values as read and one for each step.
inline constexpr double RoundingsOfAFewSteps = 4;

// 4 u T: the most that rounding leaves of a quantity that is 0 in exact
// arithmetic, formed in up to three steps from values as read whose
// magnitudes add up to T.
inline double roundingOf(double terms)
{
    return RoundingsOfAFewSteps * UnitRoundoff * terms;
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
inline double differenceRounding(double x, double y, ReadingFloor floor = {})
{
    return readingOf(x, floor) + readingOf(y, floor) + UnitRoundoff * std::fabs(x - y);
}
inline double differenceRounding(double x, double y, int power)
{
    return differenceRounding(x, y, ReadingFloor(power));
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
    const ReadingFloor reading(power);
    return valuesWithin(
        n, [&](std::int64_t i) { return x(i) - y(i); },
        [&](std::int64_t i) { return differenceRounding(x(i), y(i), reading); });
}

// The values v(1..n) as read (a column of data, times 2^power): the numbers
// within rounding of each.
inline RoundingInterval columnInterval(const BoundedArray<double>& v, std::int64_t n, int power = 0)
{
    const auto at = [&v](std::int64_t i) { return v(static_cast<std::int32_t>(i)); };
    const ReadingFloor reading(power);
    return valuesWithin(n, at, [&](std::int64_t i) { return readingOf(at(i), reading); });
}

// Whether they are one value within their rounding: equal values always
// are.
inline bool oneValueWithinRounding(const BoundedArray<double>& v, std::int64_t n, int power = 0)
{
    return !columnInterval(v, n, power).empty();
}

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
// rounding: whether the points lie on one line within that rounding, and,
// when they do, which line. The body is in line_within_rounding.cpp, in
// the stages its comments walk through.
//
// A worked example: X = 1.25, 2.5, 3.75 and Y = 2.63, 5.13, 7.63 typed on
// the line Y = 2 X + 0.13. As read, the least-squares slope is 2 within
// about 1e-15 (its rounding, carried from the values' own), and the points
// lie within rounding of a line of that slope: they are on an exact line.
// The shortest decimal within the slope's rounding is 2; its unit, 1, is
// more than DecimalEvidence times the rounding's width, so the interval
// defines it (the digits it resolves beyond 2 all came out 0), and with
// the slope 2 every point leaves the intercept 0.13 within its rounding:
// the line is Y = 0.13 + 2 X (slopeIsDefinedDecimal and
// interceptIsDefinedDecimal), whatever digits the least-squares line of
// the doubles carries beyond them.
// Points that scatter by more than their rounding are on no exact line,
// and points whose slope has no decimal that their rounding defines (a
// steep line far from zero) get the least-squares line with the rounding
// the points leave it.
struct LineWithinRounding {
    bool vertical = false;   // the x are one value within rounding: no line of y on x
    bool exact = false;      // every point lies on the line within its rounding
    // Lines, slopes and intercepts are in the units of the values given
    // (not finite where they leave the double range).
    //
    // The least-squares line of the points as read: its slope b, how far
    // the rounding of the points and of forming it can have moved b, and
    // the mean of x it passes through. Set wherever the x spread, whether
    // the points lie on an exact line or not.
    double leastSquaresSlope = std::numeric_limits<double>::quiet_NaN();
    double leastSquaresSlopeRounding = std::numeric_limits<double>::quiet_NaN();
    double meanX = std::numeric_limits<double>::quiet_NaN();
    // On an exact line: the line, the slopes within rounding (the one
    // decimal slope, or slopes near b within leastSquaresSlopeRounding) and
    // the intercepts within rounding of every point for that slope.
    double exactSlope = std::numeric_limits<double>::quiet_NaN();
    double exactIntercept = std::numeric_limits<double>::quiet_NaN();
    RoundingInterval slopes, intercepts;
    bool slopeIsDefinedDecimal = false;       // exactSlope is a decimal its interval defines
    bool interceptIsDefinedDecimal = false;   // exactIntercept is one too (DecimalEvidence)
    RoundingInterval values;     // the numbers within e_i of every residual v_i about the means

    // Whether the points lie on an exact line of slope b, or of intercept
    // a: the line's own, or, where the points do not fix it, one within
    // rounding of it.
    bool allowsSlope(double b) const { return exact && slopes.holds(b); }
    bool allowsIntercept(double a) const { return exact && intercepts.holds(a); }
    // Whether the values fitted[k] = a + b x[k] of a line of slope b
    // fitted to these points spread beyond rounding. They spread by
    // |b| range(x); a line that is flat in exact arithmetic comes out of a
    // fit with a slope that the rounding of the points can move by
    // leastSquaresSlopeRounding, so its fitted values differ by up to that
    // times |x - meanX| beside the rounding of a + b x itself (roundingOf):
    // fitted values that are one value within these bounds do not spread.
    // False where the points have no line to judge by
    // (leastSquaresSlopeRounding NaN).
    bool fittedValuesSpread(std::span<const double> fitted, std::span<const double> x, double a, double b) const;
    // The most the exact line's intercept and slope can be off the exact
    // ones (the farther end of intercepts, of slopes): 0 when the points
    // fix them to one double; NaN off an exact line.
    double exactInterceptRounding() const
    {
        if (!exact)
            return std::numeric_limits<double>::quiet_NaN();
        return std::max(exactIntercept - intercepts.low, intercepts.high - exactIntercept);
    }
    double exactSlopeRounding() const
    {
        if (!exact)
            return std::numeric_limits<double>::quiet_NaN();
        return std::max(exactSlope - slopes.low, slopes.high - exactSlope);
    }
};

// The points a line is judged on: (x[k], y[k]), k = 0..n-1, each
// coordinate within its rounding of its exact value. Coordinates read as
// data (times 2^power, an exact scaling: see sumScaleFor) have the rounding
// of values as read, readingOf(v, power); coordinates formed from such
// values (a difference of two columns) give theirs in ex and ey. The
// decimals of the line are those of the values as read: values times
// 2^power are brought back to them before their digits are counted.
struct RoundedPoints {
    std::span<const double> x = {}, y = {};
    std::span<const double> ex = {}, ey = {};   // empty: the rounding of values as read
    int power = 0;

    std::size_t size() const { return std::min(x.size(), y.size()); }
    double xRounding(std::size_t k, ReadingFloor floor) const { return ex.empty() ? readingOf(x[k], floor) : ex[k]; }
    double yRounding(std::size_t k, ReadingFloor floor) const { return ey.empty() ? readingOf(y[k], floor) : ey[k]; }
    double xRounding(std::size_t k) const { return xRounding(k, ReadingFloor(power)); }
    double yRounding(std::size_t k) const { return yRounding(k, ReadingFloor(power)); }
};

// The line of the points.
LineWithinRounding lineWithinRounding(const RoundedPoints& points);

// The line of y(1..n) on x(1..n), data as read times 2^power.
inline LineWithinRounding lineWithinRounding(const BoundedArray<double>& x, const BoundedArray<double>& y,
                                             std::int64_t n, int power = 0)
{
    const auto last = static_cast<std::int32_t>(n);
    return lineWithinRounding(RoundedPoints{x.elements(1, last), y.elements(1, last), {}, {}, power});
}

// The rounding of each difference a[k] - b[k] of two columns as read
// (times 2^power): the ex or ey of points whose coordinates are such
// differences.
std::vector<double> differenceRoundings(std::span<const double> a, std::span<const double> b, int power = 0);

// A test statistic and its P value; NaN where there is none.
struct TestResult {
    double statistic = std::numeric_limits<double>::quiet_NaN();
    double P = std::numeric_limits<double>::quiet_NaN();
};

// The outcome of a test whose spread is zero within rounding: the data
// decide it. A difference (of a mean from the value tested, of an
// estimate, of two variances) that is not zero within rounding is certain:
// the statistic is infinite with the difference's sign and P is 0. One that
// is zero within rounding leaves 0 / 0: no statistic and no P (NaN).
inline TestResult testWithoutSpread(double difference, bool differenceIsZero)
{
    TestResult t;
    if (!differenceIsZero && !std::isnan(difference)) {
        t.statistic = std::copysign(std::numeric_limits<double>::infinity(), difference);
        t.P = 0.0;
    }
    return t;
}

} // namespace SumtrixLib
