// The rounding of values as read and of quantities formed from them, and
// the shortest decimals within an interval: the values a user most likely
// typed, among those that rounding cannot tell apart.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "SumtrixLib/Rounding.hpp"
#include "rounding_bounds.hpp"

namespace SumtrixLib {

double roundingOf(double terms)
{
    return RoundingsOfAFewSteps * UnitRoundoff * terms;
}

bool zeroWithinRounding(double value, double terms)
{
    return std::fabs(value) <= roundingOf(terms);
}

RoundingInterval commonDifference(std::int64_t n, const BoundedArray<double>& x, const BoundedArray<double>& y,
                                  int power)
{
    const auto at = [](const BoundedArray<double>& v, std::int64_t i) { return v(static_cast<std::int32_t>(i)); };
    const ReadingFloor reading(power);
    return valuesWithin(
        n, [&](std::int64_t i) { return at(x, i) - at(y, i); },
        [&](std::int64_t i) { return differenceRounding(at(x, i), at(y, i), reading); });
}

RoundingInterval columnInterval(const BoundedArray<double>& v, std::int64_t n, int power)
{
    const auto at = [&v](std::int64_t i) { return v(static_cast<std::int32_t>(i)); };
    const ReadingFloor reading(power);
    return valuesWithin(n, at, [&](std::int64_t i) { return readingOf(at(i), reading); });
}

double RoundedPoints::xRounding(std::size_t k) const
{
    return ex.empty() ? readingOf(x[k], power) : ex[k];
}

double RoundedPoints::yRounding(std::size_t k) const
{
    return ey.empty() ? readingOf(y[k], power) : ey[k];
}

namespace {

// The double nearest m 10^k, as strtod reads the decimal.
double decimalValue(long long m, int k)
{
    char text[48];
    std::snprintf(text, sizeof text, "%llde%d", m, k);
    return std::strtod(text, nullptr);
}

} // namespace

std::vector<ShortDecimal> shortDecimalsWithin(double low, double high, std::size_t most)
{
    std::vector<ShortDecimal> out;
    if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high) || most == 0)
        return out;
    if (low <= 0 && 0 <= high) {
        out.push_back({0.0, std::numeric_limits<double>::infinity()});
        if (out.size() == most)
            return out;
    }
    const double middle = std::midpoint(low, high);
    // The decimals of d significant digits are the multiples of 10^k,
    // k = top - d + 1, that are not multiples of 10^(k + 1) (those have
    // fewer digits and came first).
    const int top = static_cast<int>(std::floor(std::log10(std::max(std::fabs(low), std::fabs(high)))));
    for (int k = top; k > top - MaxDecimalDigits && out.size() < most; --k) {
        const long double step = std::pow(10.0L, k);
        const long double first = std::ceil(static_cast<long double>(low) / step);
        const long double last = std::floor(static_cast<long double>(high) / step);
        // At most ten multiples of a step lie in an interval that held none
        // of ten times the step; one more at each end covers the rounding
        // of the divisions above.
        if (!(last - first < 100.0L))
            continue;
        std::vector<double> level;
        for (long long m = static_cast<long long>(first) - 1; m <= static_cast<long long>(last) + 1; ++m) {
            if (m == 0 || (k < top && m % 10 == 0))
                continue;
            const double v = decimalValue(m, k);
            if (low <= v && v <= high)
                level.push_back(v);
        }
        std::sort(level.begin(), level.end(), [middle](double l, double r) {
            return std::fabs(l - middle) < std::fabs(r - middle);
        });
        const double unit = static_cast<double>(step);
        for (double v : level) {
            if (out.size() == most)
                break;
            out.push_back({v, unit});
        }
    }
    return out;
}

double shortestDecimalWithin(double low, double high)
{
    const std::vector<ShortDecimal> d = shortDecimalsWithin(low, high, 1);
    return d.empty() ? std::numeric_limits<double>::quiet_NaN() : d.front().value;
}

double definedDecimalWithin(double low, double high, double magnitude)
{
    const std::vector<ShortDecimal> d = shortDecimalsWithin(low, high, 1);
    if (d.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const double width = high - low;
    const double unit = d.front().value == 0.0 ? magnitude : d.front().unit;
    return unit >= DecimalEvidence * width ? d.front().value : std::numeric_limits<double>::quiet_NaN();
}

} // namespace SumtrixLib
