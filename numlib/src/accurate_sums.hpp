#pragma once
// The one formation of the means and of the sums of squares and products
// about them (CentredSums, AccurateLine.hpp) that the library's methods
// read: the least-squares line, Pearson's r, the six symmetrical lines, the
// orthogonal line and the start of the median line.
//
// - CompensatedSum: Neumaier's sum, within about 2 u of the exact sum of
//   its terms however many there are (u the unit roundoff).
// - formCentredSums: the means as compensated sums over n (AccurateMean),
//   the deviations about them and their squares and products summed the
//   same way, step by step. A method that passes over its errors
//   statement by statement reads the sums of the steps that completed; one
//   that raises its errors raises the first (orRaise).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <span>

#include "SumtrixLib/AccurateLine.hpp"
#include "SumtrixLib/Runtime.hpp"

namespace SumtrixLib {

// Neumaier's compensated sum. The plain sum is checked as every sum of the
// library is: an addition beyond the double range fails and adds nothing.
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
    // The mean of n terms.
    AccurateMean mean(double n) const
    {
        const double m = value() / n;
        return {m, meanResidual(m, n)};
    }

private:
    double m_sum = 0.0, m_correction = 0.0;
};

// The sums of points and whether every step that formed them completed.
struct FormedSums {
    CentredSums sums;
    std::exception_ptr failure;   // of the first step that failed; none when every one completed

    bool complete() const { return !failure; }
    // The sums where every step completed; else the first failure, raised.
    const CentredSums& orRaise() const
    {
        if (failure)
            std::rethrow_exception(failure);
        return sums;
    }
};

// The sums of the points (x(i), y(i)), i = 1..last, with the means taken
// over n (n = last but for a method whose count reaches past its arrays),
// formed in steps: the additions to the sums of x and of y, each mean and
// what its rounding left (AccurateMean), each deviation, each square and
// product added. A step that fails (checked arithmetic beyond the double
// range, an element that is not there) leaves its target as it was: a
// missing sum or mean stays 0 and a point whose deviation is missing adds
// nothing to the sums it enters; the other steps go on.
template <class X, class Y>
FormedSums formCentredSums(double n, std::int64_t last, X x, Y y)
{
    FormedSums f;
    CentredSums& s = f.sums;
    const auto step = [&f](auto&& body) {
        try {
            body();
            return true;
        } catch (const RuntimeError&) {
            if (!f.failure)
                f.failure = std::current_exception();
            return false;
        }
    };
    CompensatedSum sumX, sumY;
    for (std::int64_t i = 1; i <= last; ++i) {
        step([&] { sumX.add(x(i)); });
        step([&] { sumY.add(y(i)); });
    }
    step([&] { s.mx.value = checkedDiv(sumX.value(), n); });
    step([&] { s.my.value = checkedDiv(sumY.value(), n); });
    step([&] { s.mx.rest = checkedResult(sumX.meanResidual(s.mx.value, n)); });
    step([&] { s.my.rest = checkedResult(sumY.meanResidual(s.my.value, n)); });
    CompensatedSum sxx, sxy, syy;
    for (std::int64_t i = 1; i <= last; ++i) {
        double dx = 0.0, dy = 0.0;
        const bool hasX = step([&] { dx = checkedSub(x(i), s.mx.value) - s.mx.rest; });
        const bool hasY = step([&] { dy = checkedSub(y(i), s.my.value) - s.my.rest; });
        if (hasX)
            step([&] { sxx.add(checkedMul(dx, dx)); });
        if (hasY)
            step([&] { syy.add(checkedMul(dy, dy)); });
        if (hasX && hasY)
            step([&] { sxy.add(checkedMul(dx, dy)); });
    }
    s.Sxx = sxx.value();
    s.Sxy = sxy.value();
    s.Syy = syy.value();
    return f;
}

// The sums of y[k] on x[k], k = 0..n-1.
inline FormedSums formCentredSums(std::span<const double> x, std::span<const double> y)
{
    const std::size_t count = std::min(x.size(), y.size());
    return formCentredSums(
        static_cast<double>(count), static_cast<std::int64_t>(count),
        [x](std::int64_t i) { return x[static_cast<std::size_t>(i - 1)]; },
        [y](std::int64_t i) { return y[static_cast<std::size_t>(i - 1)]; });
}

// The least-squares line of y[k] on x[k] through their sums, formed
// already: its slope and the correction of its rounding. Sxx of 0 fails.
LeastSquaresLine leastSquaresLine(const CentredSums& sums, std::span<const double> x, std::span<const double> y);

} // namespace SumtrixLib
