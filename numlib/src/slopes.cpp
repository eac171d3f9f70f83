// The six least-squares lines of Isobe, Feigelson, Akritas and Babu (1990,
// "Linear regression in astronomy I", ApJ 364, 104): OLS(Y|X), OLS(X|Y),
// their bisector, the orthogonal regression, the reduced major axis and the
// mean of the two OLS slopes, with the asymptotic standard errors of slope
// and intercept given in that paper (its equations for the variances and
// the influence terms of the intercepts).
//
// The method ignores run-time errors statement by statement: a statement
// that fails (an arithmetic fault, an element missing from an array) leaves
// its target as it was and the next statement runs. The later statements
// read the slopes and variances back from the output arrays, so an output
// array too short for an element skips every statement that needs it.
// Where no statement can fail, the same statements run at once without
// their guards (fault_watch.hpp).
//
// The means and the sums of squares and products about them are those of
// the library's least-squares line (formCentredSums, accurate_sums.hpp):
// data far from zero (values near 1e9 that spread by 0.1, a hundred
// thousand of them) keep their digits, and the first of the six lines is
// that line, its intercept to more than a double's digits; the others'
// intercepts follow from it (interceptFromTheFirst). The bisector's and the orthogonal line's slopes are formed
// without the cancellation of the paper's formulas where the slopes are
// small (bisectorSlope, orthogonalSlope): an intercept ybar - b xbar far
// from zero multiplies the error of b by |xbar|.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "SumtrixLib/Sumtrix.hpp"
#include "accurate_sums.hpp"
#include "fault_watch.hpp"
#include "step_paths.hpp"

namespace SumtrixLib {

namespace {

// One statement: the value is computed first and stored only when both the
// computation and the store complete.
template <class Body>
void statement(Body&& body)
{
    ignoreErrors(std::forward<Body>(body));
}

double sq(double v) { return checkedMul(v, v); }

// The checked arithmetic of Runtime.hpp in the terms of FaultWatch: each
// operation raises where it fails.
struct Raising {
    static double result(double v) { return checkedResult(v); }
    static double div(double a, double b) { return checkedDiv(a, b); }
    static double mul(double a, double b) { return checkedMul(a, b); }
    static double sqrt(double x) { return checkedSqrt(x); }
    static double sq(double v) { return checkedMul(v, v); }
};

// The bisector's slope (b1 b2 - 1 + root) / (b1 + b2), root = Sqr((1 +
// b1^2)(1 + b2^2)). Since root^2 - (1 - b1 b2)^2 = (b1 + b2)^2, it equals
// (b1 + b2) / (root + 1 - b1 b2): where 1 - b1 b2 > 0 the numerator's
// terms cancel (by ten digits at slopes near 1e-3) and the second form's
// add, elsewhere the first form's add.
template <class Arithmetic>
double bisectorSlope(Arithmetic& f, double b1, double b2, double root)
{
    const double c = 1.0 - b1 * b2;
    return c > 0.0 ? f.div(b1 + b2, root + c) : f.div(root - c, b1 + b2);
}

// The orthogonal line's slope (d + sgn Sqr(4 + d^2)) / 2, d = b2 - 1 / b1,
// sgn the sign of the covariance. Its terms cancel where sgn d < 0 (a slope
// near 0); there it equals 2 sgn / (Sqr(4 + d^2) + |d|), whose terms add.
template <class Arithmetic>
double orthogonalSlope(Arithmetic& f, double b1, double b2, double sgn)
{
    const double d = b2 - f.div(1.0, b1);
    const double root = f.sqrt(4.0 + f.sq(d));
    return sgn * d < 0.0 ? f.div(2.0 * sgn, root + std::fabs(d)) : f.result(0.5 * (d + sgn * root));
}

// The intercepts from the first line. With a slope rounded to a double,
// ybar - b xbar far from zero carries |xbar| times that rounding (beside a
// point at 1e13, or on a steep line near 1e8, more than the digits the
// report prints). The first line is the library's least-squares line, whose
// intercept a1 is known to more than a double's digits; every other line j
// passes through the same means, so its intercept is a1 - (b_j - b1) xbar,
// and b_j - b1 is formed without cancellation from b2 - b1 = SSE / Sxy
// (Syy - Sxy^2 / Sxx = SSE, the sum of squares about the first line, of
// its residuals to more than a double's digits): small where the lines
// nearly coincide, so that the rounding of the slopes no longer reaches
// the intercepts.
struct FirstLine {
    double a = 0;       // its intercept
    double delta = 0;   // b2 - b1
    AccurateMean mx;
};

// None where the least-squares line cannot be formed of every point.
std::optional<FirstLine> firstLine(const FormedSums& formed, const BoundedArray<double>& XArray,
                                   const BoundedArray<double>& YArray, std::int32_t n)
{
    std::optional<FirstLine> first;
    if (formed.complete() && n >= 1 && covers(XArray, 1, n) && covers(YArray, 1, n))
        ignoreErrors([&] {
            const LeastSquaresLine line = leastSquaresLine(formed.sums, XArray.elements(1, n), YArray.elements(1, n));
            CompensatedSum sse;
            for (std::int32_t i = 1; i <= n; ++i) {
                const double e = line.residual(XArray(i), YArray(i));
                sse.add(checkedMul(e, e));
            }
            first = FirstLine{line.intercept(), checkedDiv(sse.value(), line.Sxy), line.mx};
        });
    return first;
}

// b_j - b1 from delta = b2 - b1, for the lines j = 2..6, reading the
// slopes b1, b2 and b4 (the orthogonal line's) that the form of line j
// needs from slopeOf, by forms whose terms do not cancel:
//   bisector    delta Sqr(1 + b1^2) / (Sqr(1 + b1^2) + Sqr(1 + b2^2))
//   orthogonal  delta b1 b4 / (1 + b1 b4)   (b4 is a root of Sxy b^2 -
//               (Syy - Sxx) b - Sxy, which is -SSE b1 at b1)
//   RMA         delta / (1 + Sqr(b2 / b1))
//   mean OLS    delta / 2.
template <class Arithmetic, class SlopeOf>
double fromTheFirst(Arithmetic& f, int j, double delta, SlopeOf slopeOf)
{
    switch (j) {
    case 2:
        return delta;
    case 3: {
        const double r1 = f.sqrt(1.0 + f.sq(slopeOf(1)));
        return f.div(f.mul(delta, r1), r1 + f.sqrt(1.0 + f.sq(slopeOf(2))));
    }
    case 4: {
        const double b1b4 = f.mul(slopeOf(1), slopeOf(4));
        return f.div(f.mul(delta, b1b4), 1.0 + b1b4);
    }
    case 5:
        return f.div(delta, 1.0 + f.sqrt(f.div(slopeOf(2), slopeOf(1))));
    case 6:
        return 0.5 * delta;
    default:
        return 0.0;
    }
}

// a1 - (b_j - b1) xbar.
template <class Arithmetic, class SlopeOf>
double interceptFromTheFirst(Arithmetic& f, const FirstLine& first, int j, SlopeOf slopeOf)
{
    const double d = fromTheFirst(f, j, first.delta, slopeOf);
    return f.result(std::fma(-d, first.mx.value, first.a) - d * first.mx.rest);
}

// Whether the arrays hold every element the statements read and write, each
// array in one role only.
bool holdsEveryElement(const BoundedArray<double>& XArray, const BoundedArray<double>& YArray, std::int32_t n,
                       const BoundedArray<double>& intercept, const BoundedArray<double>& slope,
                       const BoundedArray<double>& sigintercept, const BoundedArray<double>& sigslope)
{
    if (n < 1 || !covers(XArray, 1, n) || !covers(YArray, 1, n))
        return false;
    const std::array<const void*, 6> arrays = {&XArray, &YArray, &intercept, &slope, &sigintercept, &sigslope};
    for (std::size_t i = 0; i < arrays.size(); ++i)
        for (std::size_t j = i + 1; j < arrays.size(); ++j)
            if (arrays[i] == arrays[j])
                return false;   // one array in two roles: the statements see each other's stores
    for (const BoundedArray<double>* out : {&intercept, &slope, &sigintercept, &sigslope})
        if (!covers(*out, 1, 6))
            return false;
    return true;
}

// The statements of slopesStepByStep below, unguarded, on arrays that hold
// every element they read and write. False, with nothing stored, when a
// guarded statement would have failed.
bool slopesAtOnce(const BoundedArray<double>& XArray, const BoundedArray<double>& YArray, std::int32_t n,
                  BoundedArray<double>& intercept, BoundedArray<double>& slope,
                  BoundedArray<double>& sigintercept, BoundedArray<double>& sigslope)
{
    if (!holdsEveryElement(XArray, YArray, n, intercept, slope, sigintercept, sigslope))
        return false;
    const double* const x = &XArray(1);   // x[k] is XArray(k + 1)
    const double* const y = &YArray(1);
    const double N = static_cast<double>(n);
    const FormedSums formed = formCentredSums(
        N, n, [x](std::int64_t i) { return x[i - 1]; }, [y](std::int64_t i) { return y[i - 1]; });
    if (!formed.complete())
        return false;
    const CentredSums& sums = formed.sums;
    const double xbar = sums.mx.value, ybar = sums.my.value, xRest = sums.mx.rest, yRest = sums.my.rest;
    const double Sxx = sums.Sxx, Syy = sums.Syy, Sxy = sums.Sxy;
    if (Sxy == 0.0)
        return true;   // the statements store nothing either
    const std::optional<FirstLine> first = firstLine(formed, XArray, YArray, n);
    if (!first)
        return false;
    FaultWatch f;
    const double sgn = Sxy < 0.0 ? -1.0 : 1.0;

    std::array<double, 7> b{}, a{}, var{}, sa{};
    b[1] = f.div(Sxy, Sxx);
    b[2] = f.div(Syy, Sxy);
    const double root12 = f.sqrt(f.mul(1.0 + f.sq(b[1]), 1.0 + f.sq(b[2])));
    b[3] = bisectorSlope(f, b[1], b[2], root12);
    b[4] = orthogonalSlope(f, b[1], b[2], sgn);
    b[5] = sgn * f.sqrt(f.mul(b[1], b[2]));
    b[6] = f.result(0.5 * (b[1] + b[2]));
    for (int j = 1; j <= 6; ++j)
        a[j] = interceptFromTheFirst(f, *first, j, [&b](int k) { return b[static_cast<std::size_t>(k)]; });
    const double gam1 = f.div(b[3], f.mul(b[1] + b[2], root12));
    const double gam2 = f.div(b[4], f.sqrt(f.add(4.0 * f.sq(b[1]), f.sq(b[1] * b[2] - 1.0))));

    double sum1 = 0.0, sum2 = 0.0, sum3 = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
        const double dx = (x[i] - xbar) - xRest;
        const double dy = (y[i] - ybar) - yRest;
        const double r1 = dy - f.mul(b[1], dx);
        const double r2 = dy - f.mul(b[2], dx);
        sum1 = f.add(sum1, f.sq(f.mul(dx, r1)));
        sum2 = f.add(sum2, f.sq(f.mul(dy, r2)));
        sum3 = f.add(sum3, f.mul(f.mul(dx, dy), f.mul(r1, r2)));
    }
    const double cov = f.div(sum3, f.mul(b[1], f.sq(Sxx)));

    var[1] = f.div(sum1, f.sq(Sxx));
    var[2] = f.div(sum2, f.sq(Sxy));
    const double p1 = 1.0 + f.sq(b[1]), p2 = 1.0 + f.sq(b[2]);
    var[3] = f.mul(f.sq(gam1), f.result(f.sq(p2) * var[1] + 2.0 * p1 * p2 * cov + f.sq(p1) * var[2]));
    var[4] = f.mul(f.sq(gam2), f.result(f.div(var[1], f.sq(b[1])) + 2.0 * cov + f.sq(b[1]) * var[2]));
    var[5] = f.result(0.25 * (f.div(b[2] * var[1], b[1]) + 2.0 * cov + f.div(b[1] * var[2], b[2])));
    var[6] = f.result(0.25 * (var[1] + 2.0 * cov + var[2]));

    // The terms that do not change from row to row, each the value its
    // statement forms anew for every row.
    const double onePlusB1 = 1.0 + f.sq(b[1]);
    const double onePlusB2 = 1.0 + f.sq(b[2]);
    const double sqB1 = f.sq(b[1]);
    const double absB1 = f.sqrt(f.sq(b[1]));
    const double root21 = f.sqrt(f.div(b[2], b[1]));
    const double root12b = f.sqrt(f.div(b[1], b[2]));
    for (int j = 1; j <= 6; ++j)
        sa[j] = sigintercept(j);
    for (std::int32_t i = 0; i < n; ++i) {
        const double dx = (x[i] - xbar) - xRest;
        const double dy = (y[i] - ybar) - yRest;
        const double r1 = dy - f.mul(b[1], dx);
        const double r2 = dy - f.mul(b[2], dx);
        const double t1 = f.div(f.mul(r1, dx), Sxx);
        const double t2 = f.div(f.mul(r2, dy), Sxy);
        sa[1] = f.add(sa[1], f.sq(f.mul(r1, 1.0 - f.div(N * xbar * dx, Sxx))));
        sa[2] = f.add(sa[2], f.sq(f.mul(r2, 1.0 - f.div(N * xbar * dy, Sxy))));
        sa[3] = f.add(sa[3], f.sq(f.result((onePlusB1 * t2 + onePlusB2 * t1) * gam1 * xbar * N - dy + b[3] * dx)));
        sa[4] = f.add(sa[4],
                      f.sq(f.result(sgn * f.div((sqB1 * t2 + t1) * gam2 * xbar * N, absB1) - dy + b[4] * dx)));
        sa[5] = f.add(sa[5], f.sq(f.result(0.5 * (t1 * root21 + t2 * root12b) * N * xbar - dy + b[5] * dx)));
        sa[6] = f.add(sa[6], f.sq(f.result(0.5 * (t1 + t2) * N * xbar - dy + b[6] * dx)));
    }
    std::array<double, 7> sigb{}, siga{};
    for (int j = 1; j <= 6; ++j) {
        sigb[j] = f.sqrt(var[j]);
        siga[j] = f.div(f.sqrt(sa[j]), N);
    }
    if (!f.clean())
        return false;
    for (int j = 1; j <= 6; ++j) {
        slope(j) = b[j];
        intercept(j) = a[j];
        sigslope(j) = sigb[j];
        sigintercept(j) = siga[j];
    }
    return true;
}

} // namespace

Variant Sumtrix::Reg_Slopes(const BoundedArray<double>& XArray, const BoundedArray<double>& YArray, std::int32_t n,
                            BoundedArray<double>& intercept, BoundedArray<double>& slope,
                            BoundedArray<double>& sigintercept, BoundedArray<double>& sigslope)
{
    if (!slopesAtOnce(XArray, YArray, n, intercept, slope, sigintercept, sigslope))
        slopesStepByStep(XArray, YArray, n, intercept, slope, sigintercept, sigslope);
    return {};
}

namespace {

// What the statements of slopesStepByStep share: the sums, the deviations
// from the means (element 0 never used), the sign of the covariance and the
// terms of the variances.
struct StepSlopes {
    CentredSums sums;
    std::int32_t last = 0;
    double N = 0;
    BoundedArray<double> dx, dy;
    double sgn = 1.0, gam1 = 0.0, gam2 = 0.0, cov = 0.0;
    std::optional<FirstLine> first;
};

// The slopes and intercepts, and the factors gam1 and gam2 of the
// bisector's and the orthogonal line's variances. b1 and b2 are read back
// from the array for the other four.
void slopeStatements(StepSlopes& st, BoundedArray<double>& intercept, BoundedArray<double>& slope)
{
    const CentredSums& sums = st.sums;
    const double sgn = st.sgn;
    statement([&] { const double v = checkedDiv(sums.Sxy, sums.Sxx); slope(1) = v; });
    statement([&] { const double v = checkedDiv(sums.Syy, sums.Sxy); slope(2) = v; });
    statement([&] {
        const double b1 = slope(1), b2 = slope(2);
        Raising f;
        const double v = bisectorSlope(f, b1, b2, checkedSqrt(checkedMul(1.0 + sq(b1), 1.0 + sq(b2))));
        slope(3) = v;
    });
    statement([&] {
        Raising f;
        const double v = orthogonalSlope(f, slope(1), slope(2), sgn);
        slope(4) = v;
    });
    statement([&] { const double v = sgn * checkedSqrt(checkedMul(slope(1), slope(2))); slope(5) = v; });
    statement([&] { const double v = checkedResult(0.5 * (slope(1) + slope(2))); slope(6) = v; });

    // From the first line where it is formed; else ybar - b xbar.
    const double xbar = sums.mx.value, ybar = sums.my.value, xRest = sums.mx.rest, yRest = sums.my.rest;
    for (std::int32_t j = 1; j <= 6; ++j)
        statement([&] {
            Raising f;
            const double v = st.first ? interceptFromTheFirst(f, *st.first, j, [&slope](int k) { return slope(k); })
                                      : checkedSub(ybar, checkedMul(xbar, slope(j))) + (yRest - slope(j) * xRest);
            intercept(j) = v;
        });

    statement([&] {
        const double b1 = slope(1), b2 = slope(2), b3 = slope(3);
        st.gam1 = checkedDiv(b3, checkedMul(b1 + b2, checkedSqrt(checkedMul(1.0 + sq(b1), 1.0 + sq(b2)))));
    });
    statement([&] {
        const double b1 = slope(1), b2 = slope(2), b4 = slope(4);
        st.gam2 = checkedDiv(b4, checkedSqrt(checkedAdd(4.0 * sq(b1), sq(b1 * b2 - 1.0))));
    });
}

// The slopes' variances (their square roots are taken at the end).
void slopeVariances(StepSlopes& st, const BoundedArray<double>& slope, BoundedArray<double>& sigslope)
{
    const BoundedArray<double>& dx = st.dx;
    const BoundedArray<double>& dy = st.dy;
    const double Sxx = st.sums.Sxx, Sxy = st.sums.Sxy;
    const double gam1 = st.gam1, gam2 = st.gam2;
    double& cov = st.cov;
    double sum1 = 0.0, sum2 = 0.0, sum3 = 0.0;
    // Sums over the residuals from the two OLS lines.
    for (std::int32_t i = 1; i <= st.last; ++i) {
        statement([&] {
            const double r1 = dy(i) - checkedMul(slope(1), dx(i));
            sum1 = checkedAdd(sum1, sq(checkedMul(dx(i), r1)));
        });
        statement([&] {
            const double r2 = dy(i) - checkedMul(slope(2), dx(i));
            sum2 = checkedAdd(sum2, sq(checkedMul(dy(i), r2)));
        });
        statement([&] {
            const double r1 = dy(i) - checkedMul(slope(1), dx(i));
            const double r2 = dy(i) - checkedMul(slope(2), dx(i));
            sum3 = checkedAdd(sum3, checkedMul(checkedMul(dx(i), dy(i)), checkedMul(r1, r2)));
        });
    }
    statement([&] { cov = checkedDiv(sum3, checkedMul(slope(1), sq(Sxx))); });

    // Slope variances (square-rooted below).
    statement([&] { const double v = checkedDiv(sum1, sq(Sxx)); sigslope(1) = v; });
    statement([&] { const double v = checkedDiv(sum2, sq(Sxy)); sigslope(2) = v; });
    statement([&] {
        const double b1 = slope(1), b2 = slope(2);
        const double p1 = 1.0 + sq(b1), p2 = 1.0 + sq(b2);
        const double v = checkedMul(sq(gam1), checkedResult(sq(p2) * sigslope(1) + 2.0 * p1 * p2 * cov
                                                            + sq(p1) * sigslope(2)));
        sigslope(3) = v;
    });
    statement([&] {
        const double b1 = slope(1);
        const double v = checkedMul(sq(gam2), checkedResult(checkedDiv(sigslope(1), sq(b1)) + 2.0 * cov
                                                            + sq(b1) * sigslope(2)));
        sigslope(4) = v;
    });
    statement([&] {
        const double b1 = slope(1), b2 = slope(2);
        const double v = checkedResult(0.25 * (checkedDiv(b2 * sigslope(1), b1) + 2.0 * cov
                                               + checkedDiv(b1 * sigslope(2), b2)));
        sigslope(5) = v;
    });
    statement([&] { const double v = checkedResult(0.25 * (sigslope(1) + 2.0 * cov + sigslope(2))); sigslope(6) = v; });
}

// The intercepts' variances (their square roots are taken at the end).
void interceptVariances(const StepSlopes& st, const BoundedArray<double>& slope, BoundedArray<double>& sigintercept)
{
    const BoundedArray<double>& dx = st.dx;
    const BoundedArray<double>& dy = st.dy;
    const double Sxx = st.sums.Sxx, Sxy = st.sums.Sxy, xbar = st.sums.mx.value, N = st.N;
    const double sgn = st.sgn, gam1 = st.gam1, gam2 = st.gam2;
    // Intercept variances: the squared influence terms are added to what
    // the array holds on entry.
    for (std::int32_t i = 1; i <= st.last; ++i) {
        auto r1 = [&] { return dy(i) - checkedMul(slope(1), dx(i)); };
        auto r2 = [&] { return dy(i) - checkedMul(slope(2), dx(i)); };
        auto t1 = [&] { return checkedDiv(checkedMul(r1(), dx(i)), Sxx); };
        auto t2 = [&] { return checkedDiv(checkedMul(r2(), dy(i)), Sxy); };
        auto add = [&](std::int32_t j, double term) {
            const double v = checkedAdd(sigintercept(j), sq(term));
            sigintercept(j) = v;
        };
        statement([&] { add(1, checkedMul(r1(), 1.0 - checkedDiv(N * xbar * dx(i), Sxx))); });
        statement([&] { add(2, checkedMul(r2(), 1.0 - checkedDiv(N * xbar * dy(i), Sxy))); });
        statement([&] {
            const double b1 = slope(1), b2 = slope(2), b3 = slope(3);
            add(3, checkedResult(((1.0 + sq(b1)) * t2() + (1.0 + sq(b2)) * t1()) * gam1 * xbar * N - dy(i)
                                 + b3 * dx(i)));
        });
        // The slope's influence term is gam2 (t1 + b1^2 t2) n / b1: dividing
        // by |b1| = Sqr(b1^2) takes the sign of the covariance back with sgn.
        statement([&] {
            const double b1 = slope(1), b4 = slope(4);
            add(4, checkedResult(sgn * checkedDiv((sq(b1) * t2() + t1()) * gam2 * xbar * N, checkedSqrt(sq(b1)))
                                 - dy(i) + b4 * dx(i)));
        });
        statement([&] {
            const double b1 = slope(1), b2 = slope(2), b5 = slope(5);
            add(5, checkedResult(0.5 * (t1() * checkedSqrt(checkedDiv(b2, b1)) + t2() * checkedSqrt(checkedDiv(b1, b2)))
                                     * N * xbar
                                 - dy(i) + b5 * dx(i)));
        });
        statement([&] {
            const double b6 = slope(6);
            add(6, checkedResult(0.5 * (t1() + t2()) * N * xbar - dy(i) + b6 * dx(i)));
        });
    }
}

} // namespace

void slopesStepByStep(const BoundedArray<double>& XArray, const BoundedArray<double>& YArray, std::int32_t n,
                      BoundedArray<double>& intercept, BoundedArray<double>& slope,
                      BoundedArray<double>& sigintercept, BoundedArray<double>& sigslope)
{
    StepSlopes st;
    st.N = static_cast<double>(n);
    // Past the end of both input arrays every statement of a pass either
    // fails or adds nothing (the deviations there are 0), so the passes and
    // the deviation arrays stop there: a count far beyond the data costs
    // neither a pass over it nor memory for it.
    st.last = std::min(n, std::max(XArray.allocated() ? XArray.ubound() : 0,
                                   YArray.allocated() ? YArray.ubound() : 0));

    // The sums of the statements that complete.
    const FormedSums formed = formCentredSums(
        st.N, st.last, [&](std::int64_t i) { return XArray(static_cast<std::int32_t>(i)); },
        [&](std::int64_t i) { return YArray(static_cast<std::int32_t>(i)); });
    st.sums = formed.sums;
    const AccurateMean mx = st.sums.mx, my = st.sums.my;
    statement([&] { st.dx.redim(0, st.last); });
    statement([&] { st.dy.redim(0, st.last); });
    for (std::int32_t i = 1; i <= st.last; ++i) {
        statement([&] { const double v = checkedSub(XArray(i), mx.value) - mx.rest; st.dx(i) = v; });
        statement([&] { const double v = checkedSub(YArray(i), my.value) - my.rest; st.dy(i) = v; });
    }
    if (st.sums.Sxy == 0.0)
        return;
    if (st.sums.Sxy < 0.0)
        st.sgn = -1.0;
    st.first = firstLine(formed, XArray, YArray, n);

    slopeStatements(st, intercept, slope);
    slopeVariances(st, slope, sigslope);
    interceptVariances(st, slope, sigintercept);
    for (std::int32_t j = 1; j <= 6; ++j) {
        statement([&] { const double v = checkedSqrt(sigslope(j)); sigslope(j) = v; });
        statement([&] { const double v = checkedDiv(checkedSqrt(sigintercept(j)), st.N); sigintercept(j) = v; });
    }
}

} // namespace SumtrixLib
