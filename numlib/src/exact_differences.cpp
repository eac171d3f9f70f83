// Differences and sums of two columns formed exactly, and the mean, the
// spread and the least-squares line of values so formed (AccurateLine.hpp).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "SumtrixLib/AccurateLine.hpp"
#include "accurate_sums.hpp"

namespace SumtrixLib {

namespace {

// s = a + b rounded (finite): a + b = s + roundingOfSum(a, b, s) exactly
// (Knuth's TwoSum).
double roundingOfSum(double a, double b, double s)
{
    const double bb = s - a;
    return (a - (s - bb)) + (b - bb);
}

// v less the mean m as a double and a small part: `high` the difference of
// the doubles rounded, `low` what that rounding left out and the difference
// of the rests. high + low is the deviation to about u^2 of the values.
struct DeviationParts {
    double high, low;
};

DeviationParts deviationParts(ExactValue v, const AccurateMean& m)
{
    const double high = checkedSub(v.value, m.value);
    return {high, roundingOfSum(v.value, -m.value, high) + (v.rest - m.rest)};
}

AccurateMean meanOf(std::span<const ExactValue> v)
{
    CompensatedSum sum;
    for (const ExactValue& e : v) {
        sum.add(e.value);
        sum.add(e.rest);
    }
    return sum.mean(static_cast<double>(v.size()));
}

template <class Form>
std::vector<ExactValue> formed(std::int32_t n, Form form)
{
    std::vector<ExactValue> v(static_cast<std::size_t>(std::max(n, 0)));
    for (std::int32_t i = 1; i <= n; ++i)
        v[static_cast<std::size_t>(i - 1)] = form(i);
    return v;
}

} // namespace

ExactValue exactDifference(double x, double y)
{
    const double s = checkedSub(x, y);
    return {s, roundingOfSum(x, -y, s)};
}

ExactValue exactSum(double x, double y)
{
    const double s = checkedAdd(x, y);
    return {s, roundingOfSum(x, y, s)};
}

std::vector<ExactValue> exactDifferences(const BoundedArray<double>& x, const BoundedArray<double>& y, std::int32_t n)
{
    return formed(n, [&](std::int32_t i) { return exactDifference(x(i), y(i)); });
}

std::vector<ExactValue> exactSums(const BoundedArray<double>& x, const BoundedArray<double>& y, std::int32_t n)
{
    return formed(n, [&](std::int32_t i) { return exactSum(x(i), y(i)); });
}

std::vector<ExactValue> exactValues(const BoundedArray<double>& x, std::int32_t n)
{
    return formed(n, [&](std::int32_t i) { return ExactValue{x(i), 0.0}; });
}

double deviationFrom(ExactValue v, const AccurateMean& m)
{
    const DeviationParts d = deviationParts(v, m);
    return d.high + d.low;
}

ExactSpread exactSpread(std::span<const ExactValue> v)
{
    if (v.empty())
        raiseError(ErrDivisionByZero);
    ExactSpread s;
    s.mean = meanOf(v);
    CompensatedSum about, squares;
    for (const ExactValue& e : v) {
        const double d = deviationFrom(e, s.mean);
        about.add(checkedMul(d, d));
        // (value + rest)^2: the square of the value with its rounding, and
        // twice the product with the rest (the rest's square is below u^2).
        const double p = checkedMul(e.value, e.value);
        squares.add(p);
        squares.add(std::fma(e.value, e.value, -p) + 2.0 * e.value * e.rest);
    }
    s.S = about.value();
    s.squares = squares.value();
    return s;
}

double ExactValuesLine::residual(ExactValue x, ExactValue y) const
{
    // b dx with its rounding (fma), so that dy - b dx, whose parts cancel
    // for a point near the line, keeps its digits.
    const DeviationParts dx = deviationParts(x, mx), dy = deviationParts(y, my);
    const double p = b * dx.high, pe = std::fma(b, dx.high, -p);
    return checkedResult(((dy.high - p) - pe) + (dy.low - b * dx.low - bRest * dx.high));
}

double ExactValuesLine::intercept() const
{
    return checkedResult(std::fma(-b, mx.value, my.value) + ((my.rest - b * mx.rest) - bRest * mx.value));
}

double ExactValuesLine::interceptSd() const
{
    const double MSE = checkedDiv(SSE, n - 2.0);
    const double m = mx.value + mx.rest;
    return checkedMul(checkedSqrt(checkedDiv(1.0 + checkedMul(n, checkedDiv(checkedMul(m, m), Sxx)), n)),
                      checkedSqrt(MSE));
}

double ExactValuesLine::slopeSd() const
{
    return checkedSqrt(checkedDiv(checkedDiv(SSE, n - 2.0), Sxx));
}

double ExactValuesLine::r2() const
{
    return checkedMul(checkedDiv(Sxy, Sxx), checkedDiv(Sxy, Syy));
}

ExactValuesLine exactValuesLine(std::span<const ExactValue> x, std::span<const ExactValue> y)
{
    const std::size_t count = std::min(x.size(), y.size());
    x = x.first(count);
    y = y.first(count);
    ExactValuesLine line;
    line.n = static_cast<double>(count);
    if (count == 0)
        raiseError(ErrDivisionByZero);
    line.mx = meanOf(x);
    line.my = meanOf(y);
    CompensatedSum sxx, sxy, syy;
    for (std::size_t k = 0; k < count; ++k) {
        const double dx = deviationFrom(x[k], line.mx), dy = deviationFrom(y[k], line.my);
        sxx.add(checkedMul(dx, dx));
        sxy.add(checkedMul(dx, dy));
        syy.add(checkedMul(dy, dy));
    }
    line.Sxx = sxx.value();
    line.Sxy = sxy.value();
    line.Syy = syy.value();
    line.b = checkedDiv(line.Sxy, line.Sxx);
    // The rounded slope leaves residuals e with sum e dx = -(b - beta) Sxx:
    // the correction that makes them those of the exact slope.
    CompensatedSum correction;
    for (std::size_t k = 0; k < count; ++k)
        correction.add(checkedMul(line.residual(x[k], y[k]), deviationFrom(x[k], line.mx)));
    line.bRest = correction.value() / line.Sxx;
    CompensatedSum sse;
    for (std::size_t k = 0; k < count; ++k) {
        const double e = line.residual(x[k], y[k]);
        sse.add(checkedMul(e, e));
    }
    line.SSE = sse.value();
    return line;
}

} // namespace SumtrixLib
