#pragma once
// Scaling by a power of two: values times 2^p are exact (while they stay
// normal doubles), so figures of the scaled values are those of the values
// themselves, brought back by 2^-p per unit. Data near the ends of the
// double range (1e-300, 1.7e308) are scaled so that their sums, squares and
// fourth powers stay inside it; tiny standard deviations so that weights
// formed from them do.
//
// One rule chooses the power: values whose largest magnitude lies within
// [2^low, 2^high] are left as they are; larger ones are brought down to
// [2^(high - 1), 2^high) only, so that their small values keep their digits
// (values below 2^-180 of the largest would vanish if it were brought to
// 1); smaller ones are brought up to [1, 2). A power may be bounded so that
// other values scaled with it stay below 2^high too (headroom).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "SumtrixLib/BoundedArray.hpp"

namespace SumtrixLib {

// The range the sums of data keep to: 2^-128 .. 2^128 (some 3e-39 ..
// 3e38), whose squares and fourth powers, summed over millions of rows,
// stay far inside the double range.
inline constexpr int SumRangeLow = -128, SumRangeHigh = 128;

// The power of two for values of largest magnitude `largest` (see above): 0
// for values within [2^low, 2^high], all 0, or not finite.
inline int powerOfTwoInto(double largest, int low, int high)
{
    if (!(largest > 0) || !std::isfinite(largest)
        || (largest >= std::ldexp(1.0, low) && largest <= std::ldexp(1.0, high)))
        return 0;
    return largest > std::ldexp(1.0, high) ? (high - 1) - std::ilogb(largest) : -std::ilogb(largest);
}

// The most a power may raise values of largest magnitude `largest` while
// they stay below 2^high.
inline int powerOfTwoHeadroom(double largest, int high = SumRangeHigh)
{
    return largest > 0 && std::isfinite(largest) ? (high - 1) - std::ilogb(largest) : high;
}

// The power for sums of data whose largest magnitude is `largest`.
inline int sumScaleFor(double largest)
{
    return powerOfTwoInto(largest, SumRangeLow, SumRangeHigh);
}

// The largest magnitude of elements 1..n of the arrays.
inline double largestMagnitude(std::initializer_list<const BoundedArray<double>*> arrays, std::int32_t n)
{
    double largest = 0;
    for (const BoundedArray<double>* a : arrays)
        for (std::int32_t i = 1; i <= n; ++i)
            largest = std::max(largest, std::fabs((*a)(i)));
    return largest;
}

// Values times 2^power, and figures of them in the values' own units.
struct PowerOfTwoScale {
    int power = 0;

    // The scale that the sums of elements 1..n of the arrays need.
    static PowerOfTwoScale forSums(std::initializer_list<const BoundedArray<double>*> arrays, std::int32_t n)
    {
        return {sumScaleFor(largestMagnitude(arrays, n))};
    }

    bool none() const { return power == 0; }
    // A figure of the scaled values in the values' units to the power
    // `units` (a mean 1, a variance 2, a ratio 0), and a value in the
    // values' units in the scaled ones.
    double asRead(double v, int units = 1) const { return power == 0 ? v : std::ldexp(v, -units * power); }
    double scaled(double v, int units = 1) const { return power == 0 ? v : std::ldexp(v, units * power); }
    // Every element of `a` times 2^power, in place.
    void apply(BoundedArray<double>& a) const
    {
        if (power != 0)
            for (double& v : a.data())
                v = std::ldexp(v, power);
    }
};

} // namespace SumtrixLib
