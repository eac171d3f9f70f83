// The least-squares line to more than a double's digits (AccurateLine.hpp)
// from the sums of accurate_sums.hpp.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "SumtrixLib/AccurateLine.hpp"
#include "accurate_sums.hpp"

namespace SumtrixLib {

namespace {

// s = a + b rounded, and what the rounding left: a + b = s + twoSumError
// exactly (Knuth's TwoSum).
double twoSumError(double a, double b, double s)
{
    const double bb = s - a;
    return (a - (s - bb)) + (b - bb);
}

} // namespace

double LeastSquaresLine::residual(double x, double y) const
{
    // dx = x - mx and dy alike as a double and a small part; the product
    // b dx with its rounding (fma), so that dy - b dx, whose parts cancel
    // for a point near the line, keeps its digits.
    const double dxh = x - mx.value, dxl = twoSumError(x, -mx.value, dxh) - mx.rest;
    const double dyh = y - my.value, dyl = twoSumError(y, -my.value, dyh) - my.rest;
    const double p = b * dxh, pe = std::fma(b, dxh, -p);
    return checkedResult(((dyh - p) - pe) + (dyl - b * dxl - bRest * dxh));
}

double LeastSquaresLine::intercept() const
{
    return checkedResult(std::fma(-b, mx.value, my.value) + ((my.rest - b * mx.rest) - bRest * mx.value));
}

LeastSquaresLine leastSquaresLine(const CentredSums& sums, std::span<const double> x, std::span<const double> y)
{
    LeastSquaresLine line;
    static_cast<CentredSums&>(line) = sums;
    line.b = checkedDiv(line.Sxy, line.Sxx);
    // The rounded slope leaves residuals e with sum e dx = -(b - beta) Sxx:
    // the correction that makes them those of the exact slope.
    CompensatedSum correction;
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        correction.add(checkedMul(line.residual(x[i], y[i]), line.dx(x[i])));
    line.bRest = correction.value() / line.Sxx;
    return line;
}

LeastSquaresLine leastSquaresLine(std::span<const double> x, std::span<const double> y)
{
    return leastSquaresLine(formCentredSums(x, y).orRaise(), x, y);
}

LeastSquaresLine leastSquaresLine(const BoundedArray<double>& x, const BoundedArray<double>& y, std::int32_t first,
                                  std::int32_t last)
{
    return leastSquaresLine(x.elements(first, last), y.elements(first, last));
}

} // namespace SumtrixLib
