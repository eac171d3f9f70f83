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

// ---------------------------------------------------------------------------
// Differences and sums of two columns formed exactly (exact_differences.cpp)
//
// x - y and x + y rounded to doubles lose what lies below the last place of
// the larger value: some 1e-9 for x near 8e6 and y near 1e5. A figure that
// multiplies those digits loses its own: an intercept extrapolated far from
// the data (8e6 from points that spread by 1.3 takes their rounding six
// million times), or the spread of differences near 1e9 that scatter by a
// few units. Formed as two doubles (Knuth's TwoSum) they are exact, and the
// mean, the spread and the least-squares line below keep them so.
#include <vector>

namespace SumtrixLib {

// A value formed exactly: `value` the double nearest it, `rest` what that
// rounding left out (value + rest is the value).
struct ExactValue {
    double value = 0, rest = 0;
};

// x - y and x + y exactly, with the checked arithmetic of the library (a
// result beyond the double range fails).
ExactValue exactDifference(double x, double y);
ExactValue exactSum(double x, double y);

// x(i) - y(i), x(i) + y(i) and x(i) itself for i = 1..n, in elements 0..n-1.
std::vector<ExactValue> exactDifferences(const BoundedArray<double>& x, const BoundedArray<double>& y, std::int32_t n);
std::vector<ExactValue> exactSums(const BoundedArray<double>& x, const BoundedArray<double>& y, std::int32_t n);
std::vector<ExactValue> exactValues(const BoundedArray<double>& x, std::int32_t n);

// v less the mean m, rounded once: the deviation of an exact value carries
// the rounding of its own size, not that of the value.
double deviationFrom(ExactValue v, const AccurateMean& m);

// The mean of exact values to about u^2 of itself, the sum of squares of
// their deviations from it, and the sum of their squares (about 0), each of
// the latter within a few u of itself (compensated sums).
struct ExactSpread {
    AccurateMean mean;
    double S = 0, squares = 0;
};
// Fewer than one value fails.
ExactSpread exactSpread(std::span<const ExactValue> v);

// The unweighted least-squares line of y on x, both exact values, as
// LeastSquaresLine forms it of doubles: through the accurate means, with
// the slope b + bRest (bRest the least-squares correction of the rounded
// slope), the sums of squares and products about the means, and SSE, the
// sum of squared residuals of that line, so that the line, its standard
// deviations and r^2 of data whose intercept lies far from them keep their
// digits.
struct ExactValuesLine {
    double n = 0;
    AccurateMean mx, my;
    double Sxx = 0, Sxy = 0, Syy = 0, SSE = 0;
    double b = 0, bRest = 0;
    // y - (a + b x) of the exact line, to about a unit of its last place.
    double residual(ExactValue x, ExactValue y) const;
    // The intercept and the slope rounded to doubles.
    double intercept() const;
    double slope() const { return b + bRest; }
    // Their standard deviations as Reg_FitXY gives them without weights,
    // scaled by the scatter about the line on n - 2 degrees of freedom
    // (two points or fewer fail): sqrt(MSE (1/n + mean(x)^2 / Sxx)) and
    // sqrt(MSE / Sxx).
    double interceptSd() const;
    double slopeSd() const;
    // The square of Pearson's r of x and y, Sxy^2 / (Sxx Syy).
    double r2() const;
};
// Sxx of 0 fails, and so does a sum beyond the double range.
ExactValuesLine exactValuesLine(std::span<const ExactValue> x, std::span<const ExactValue> y);

} // namespace SumtrixLib
