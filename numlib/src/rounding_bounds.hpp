#pragma once
// The bounds of rounding that the library's decisions within rounding
// (Rounding.hpp) are made of: the rounding of a value as read, of a
// quantity formed in a few steps, of a difference, of forming a slope, and
// the short decimals a user typed.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "SumtrixLib/Rounding.hpp"

namespace SumtrixLib {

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
// its terms: one for the values as read and one for each step
// (roundingOf).
inline constexpr double RoundingsOfAFewSteps = 4;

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

// The rounding of forming a slope b from the deviations of points, in
// units of u |b|: a least-squares slope Sxy / Sxx (line_within_rounding.cpp
// derives it) and the slope of two points (y_q - y_p) / (x_q - x_p), whose
// two subtractions and one division carry 3 u |b|, within it.
inline constexpr double ComputingOfB = 8;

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

} // namespace SumtrixLib
