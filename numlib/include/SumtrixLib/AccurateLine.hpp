#pragma once
// Sums, means and the least-squares line to more than a double's digits:
// the one place where the library forms them, for data far from zero,
// where plain sums lose the digits of the data's spread.
//
// - AccurateMean: a mean as a double and what its rounding left out.
// - CentredSums: the means of x and y and the sums of squares and products
//   of the deviations from them, each a compensated sum (Neumaier's, within
//   about 2 u of the exact sum of its terms however many there are; u the
//   unit roundoff).
// - LeastSquaresLine: the unweighted least-squares line of y on x through
//   those means, with its slope to more than a double's digits.
// The sums are formed in one place (accurate_line.cpp); every method that
// needs them reads them from there.
#include <cstdint>
#include <span>

#include "SumtrixLib/BoundedArray.hpp"

namespace SumtrixLib {

// The mean of values to about u^2 of itself: value + rest, value the
// double nearest it.
struct AccurateMean {
    double value = 0, rest = 0;
    // v less the mean: a double and one rounding (that of the subtraction
    // and of the rest), with no rounding of the mean in it.
    double deviation(double v) const { return (v - value) - rest; }
};

// The means of points (x, y) and the sums of the squares and products of
// their deviations from them: Sxx = sum dx^2, Sxy = sum dx dy, Syy =
// sum dy^2, each deviation formed about the accurate mean.
struct CentredSums {
    AccurateMean mx, my;
    double Sxx = 0, Sxy = 0, Syy = 0;
    // The deviations from the means.
    double dx(double x) const { return mx.deviation(x); }
    double dy(double y) const { return my.deviation(y); }
};

// The unweighted least-squares line of y on x to more than a double's
// digits: it passes through the means of x and y (AccurateMean), with the
// slope b + bRest, bRest the least-squares correction of the rounded slope
// (sum e dx / Sxx of its residuals e). Residuals formed from
// it keep their digits where y - (a + b x), with a and b rounded to
// doubles, carries their rounding: a steep line far from zero, whose
// intercept near 1e14 is a double only to 0.008, or a point far from the
// others, which turns the rounded slope by a unit of 1e-16 about means
// 1e12 away from the near points.
struct LeastSquaresLine : CentredSums {
    double b = 0, bRest = 0;
    // y - (a + b x) of the exact line, to about a unit of its last place.
    double residual(double x, double y) const;
    // The intercept and the slope rounded to doubles.
    double intercept() const;
    double slope() const { return b + bRest; }
};
// The line of y[k] on x[k], k = 0..n-1, with the checked arithmetic of the
// library (a sum beyond the double range fails). Sxx of 0 fails.
LeastSquaresLine leastSquaresLine(std::span<const double> x, std::span<const double> y);
// The line of y(first..last) on x(first..last).
LeastSquaresLine leastSquaresLine(const BoundedArray<double>& x, const BoundedArray<double>& y, std::int32_t first,
                                  std::int32_t last);

} // namespace SumtrixLib
