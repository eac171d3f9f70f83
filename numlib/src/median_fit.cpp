// The least-absolute-deviation line, after the median fit of Numerical
// Recipes (medfit/rofunc/select): start from the least-squares line,
// bracket the slope at which the slope function changes sign by steps of
// 1.6 times the previous one, and bisect to one hundredth of the
// least-squares standard error of the slope. For a trial slope the
// intercept is the median of y - b x, found by partitioning selection.
// The search runs on the data shifted by their means (see Reg_MedFit).
//
// The bisection stops near the least-absolute-deviation line but not on
// it, and on tied data (where the slope function's dead band and the
// median's ties give it wrong signs) it can stop far from it. A descent
// from vertex to vertex of the problem then finishes the fit exactly; see
// finishAtTheMinimum.
//
// The work arrays take the size of the data, so any number of points can
// be fitted.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

#include "SumtrixLib/Rounding.hpp"
#include "SumtrixLib/Sumtrix.hpp"
#include "accurate_sums.hpp"
#include "rounding_bounds.hpp"

namespace SumtrixLib {

namespace {

// The sum of absolute deviations is convex and piecewise linear in (a, b);
// its minimum is taken at a line through two points of different x (a
// vertex). The descent (after Wesolowsky 1981):
// - the best line through a point p is found exactly: its residuals are
//   (y_i - y_p) - b (x_i - x_p), so the sum is sum |x_i - x_p| |s_i - b|
//   with s_i the slope from p to point i, least at a weighted median of
//   the s_i (O(n log n) by sorting);
// - at such a line, the directions in which the sum can fall are the
//   rotations about the points on the line (the edges of the vertex, also
//   when ties put more than two points on it), whose slopes are exact
//   one-sided derivatives; when one of them is negative the best line
//   through that point is strictly better, and the descent moves there;
//   when none is, the line is the minimum.
// Each move lowers the sum, so no vertex is visited twice.
class LadDescent {
public:
    // x and y are the data less their means (xo and yo as read): each
    // coordinate carries the rounding of its value as read and of the
    // shift, which is what decides whether a point lies on a line.
    LadDescent(const BoundedArray<double>& x, const BoundedArray<double>& y, std::int32_t n,
               const BoundedArray<double>& xo, const BoundedArray<double>& yo)
        : m_x(x), m_y(y), m_n(n), m_roundingX(static_cast<std::size_t>(n) + 1),
          m_roundingY(static_cast<std::size_t>(n) + 1)
    {
        for (std::int32_t i = 1; i <= n; ++i) {
            m_spreadX += std::fabs(x(i));
            m_roundingX[static_cast<std::size_t>(i)] = readingOf(xo(i)) + UnitRoundoff * std::fabs(x(i));
            m_roundingY[static_cast<std::size_t>(i)] = readingOf(yo(i)) + UnitRoundoff * std::fabs(y(i));
        }
    }

    struct Line {
        std::int32_t p;   // a point on the line
        std::int32_t q;   // the point whose slope from p the line has
        double b;         // its slope
        double sum;       // sum of absolute deviations
    };

    // How far rounding can have moved point i off a line of slope b.
    double pointRounding(std::int32_t i, double b) const
    {
        const auto k = static_cast<std::size_t>(i);
        return m_roundingY[k] + std::fabs(b) * m_roundingX[k];
    }
    // How far rounding can have moved the slope of l: that of its two
    // points over their distance, and of forming it (ComputingOfB).
    double slopeRounding(const Line& l) const
    {
        return (pointRounding(l.p, l.b) + pointRounding(l.q, l.b)) / std::fabs(m_x(l.q) - m_x(l.p))
               + ComputingOfB * UnitRoundoff * std::fabs(l.b);
    }

    // The points on line l, ascending.
    std::vector<std::int32_t> pointsOn(const Line& l) const
    {
        std::vector<std::int32_t> on;
        for (std::int32_t i = 1; i <= m_n; ++i)
            if (side(l, i) == 0)
                on.push_back(i);
        return on;
    }

    // The least-absolute-deviation line, starting from the point whose
    // residual from the line of slope b0 is a median one.
    Line line(double b0)
    {
        std::int32_t p = medianPoint(b0);
        Line line = bestThrough(p);
        // Every move lowers the sum; the bound only guards against rounding.
        for (std::int32_t step = 0; step < m_n + 100; ++step) {
            p = improvingPivot(line);
            if (p == 0)
                break;
            const Line next = bestThrough(p);
            if (!(next.sum < line.sum))
                break;
            line = next;
        }
        return line;
    }

    // The line through points p and q (of different x) and its sum.
    Line through(std::int32_t p, std::int32_t q) const
    {
        Line l{p, q, checkedDiv(m_y(q) - m_y(p), m_x(q) - m_x(p)), 0.0};
        for (std::int32_t i = 1; i <= m_n; ++i)
            l.sum = checkedAdd(l.sum, std::fabs(residual(l, i)));
        return l;
    }

private:
    // The best line through point p (some other point has a different x:
    // the least-squares start has failed otherwise).
    Line bestThrough(std::int32_t p)
    {
        m_slopes.clear();
        double total = 0.0;
        for (std::int32_t i = 1; i <= m_n; ++i) {
            const double dx = m_x(i) - m_x(p);
            if (dx == 0.0)
                continue;
            const double w = std::fabs(dx);
            m_slopes.push_back({checkedDiv(m_y(i) - m_y(p), dx), w, i});
            total += w;
        }
        std::sort(m_slopes.begin(), m_slopes.end(), [](const Slope& l, const Slope& r) { return l.s < r.s; });
        double cumulative = 0.0;
        const Slope* chosen = &m_slopes.back();
        for (const Slope& sl : m_slopes) {
            cumulative += sl.w;
            if (2.0 * cumulative >= total) {
                chosen = &sl;
                break;
            }
        }
        Line l{p, chosen->i, chosen->s, 0.0};
        for (std::int32_t i = 1; i <= m_n; ++i)
            l.sum = checkedAdd(l.sum, std::fabs(residual(l, i)));
        return l;
    }

    // The side of line l that point i lies on: 0 where its residual is
    // within the rounding of its own coordinates, of p's and of the
    // slope's over its distance from p (the point is on the line), else the
    // sign of the residual.
    int side(const Line& l, std::int32_t i) const
    {
        const double dy = m_y(i) - m_y(l.p), dx = m_x(i) - m_x(l.p);
        const double r = dy - l.b * dx;
        const double bound = pointRounding(i, l.b) + pointRounding(l.p, l.b) + slopeRounding(l) * std::fabs(dx)
                             + roundingOf(std::fabs(dy) + std::fabs(l.b * dx));
        return std::fabs(r) <= bound ? 0 : r > 0.0 ? 1 : -1;
    }

    struct Slope {
        double s, w;
        std::int32_t i;
    };

    double residual(const Line& l, std::int32_t i) const
    {
        return (m_y(i) - m_y(l.p)) - l.b * (m_x(i) - m_x(l.p));
    }

    std::int32_t medianPoint(double b) const
    {
        std::vector<std::pair<double, std::int32_t>> r(static_cast<std::size_t>(m_n));
        for (std::int32_t i = 1; i <= m_n; ++i)
            r[static_cast<std::size_t>(i - 1)] = {m_y(i) - b * m_x(i), i};
        const auto mid = r.begin() + (m_n - 1) / 2;
        std::nth_element(r.begin(), mid, r.end());
        return mid->second;
    }

    // A point about which a rotation of the line lowers the sum (the one of
    // the steepest descent), or 0 when there is none.
    std::int32_t improvingPivot(const Line& l)
    {
        // Points on the line bend the sum; the others contribute their
        // side's sign.
        std::vector<std::pair<double, std::int32_t>> on;
        double A = 0.0, B = 0.0;
        for (std::int32_t i = 1; i <= m_n; ++i) {
            const int sg = side(l, i);
            if (sg == 0) {
                on.push_back({m_x(i), i});
            } else {
                A += sg * m_x(i);
                B += sg;
            }
        }
        std::sort(on.begin(), on.end());
        // The rotation about x = t changes the line by (-t, 1) per unit of
        // slope: the sum changes at the rate -A + B t + sum |x_z - t| one
        // way and A - B t + sum |x_z - t| the other (z on the line).
        double total = 0.0;
        for (const auto& z : on)
            total += z.first;
        const double tolerance = 1e-12 * m_spreadX;
        double below = 0.0;
        double worst = -tolerance;
        std::int32_t pivot = 0;
        const std::size_t k = on.size();
        for (std::size_t j = 0; j < k; ++j) {
            const double t = on[j].first;
            const double bend = (t * static_cast<double>(j) - below)
                                + ((total - below - t) - t * static_cast<double>(k - j - 1));
            below += t;
            for (double rate : {-A + B * t + bend, A - B * t + bend}) {
                if (rate < worst) {
                    worst = rate;
                    pivot = on[j].second;
                }
            }
        }
        return pivot;
    }

    const BoundedArray<double>& m_x;
    const BoundedArray<double>& m_y;
    std::int32_t m_n;
    std::vector<double> m_roundingX, m_roundingY;   // of each point's coordinates, 1..n
    double m_spreadX = 0.0;
    std::vector<Slope> m_slopes;
};

// The line of slope b through the data as read, its intercept the median
// of v = y - b x (each formed with one rounding), and the points on it.
//
// Each v_i is known within the rounding of its point as read and of its
// own forming, R_i, and moves with the rounding of the slope (slopeRounding
// per unit of x). Of an even number of values the median is the midpoint of
// the two middle ones; where these two are one value within their rounding
// (equal in exact arithmetic) the intercept is the one of them known more
// closely, rather than a midpoint that rounding moved off both.
//
// The points on the line are those whose residual v_i - a is zero within
// the rounding of its own terms: y_i and b x_i as read and the forming of
// y_i - b x_i - a (readingOffLine, roundingOf |y_i| + |b x_i| + |a|). A
// point's residual is judged apart from the rounding of the points that
// fixed the line: the median point may lie far away (1e13, its own
// rounding 7e-3), and near points 1e-3 off the line are off it. A line
// between points passes through none.
class MedianLine {
public:
    MedianLine(const BoundedArray<double>& x, const BoundedArray<double>& y, std::int32_t n, double b,
               double slopeRounding)
        : m_x(x), m_y(y), m_n(n), m_b(b), m_slopeRounding(slopeRounding)
    {
        std::vector<std::pair<double, std::int32_t>> v(static_cast<std::size_t>(n));
        for (std::int32_t i = 1; i <= n; ++i)
            v[static_cast<std::size_t>(i - 1)] = {value(i), i};
        const auto upper = v.begin() + n / 2;
        std::nth_element(v.begin(), upper, v.end());
        m_low = m_high = upper->second;
        m_a = upper->first;
        if (n % 2 == 1)
            return;
        const auto lower = std::max_element(v.begin(), upper);
        const std::int32_t l = lower->second, h = upper->second;
        const double gap = upper->first - lower->first;
        if (gap <= rounding(l) + rounding(h) + m_slopeRounding * std::fabs(m_x(h) - m_x(l))) {
            m_low = m_high = rounding(l) <= rounding(h) ? l : h;
            m_a = value(m_low);
        } else {
            m_low = l;
            m_a = std::midpoint(lower->first, upper->first);
        }
    }

    // The line a + b x itself, its intercept not a median: the line the
    // decimals of the points on it define.
    MedianLine(const BoundedArray<double>& x, const BoundedArray<double>& y, std::int32_t n, double b, double a,
               std::nullptr_t)
        : m_x(x), m_y(y), m_n(n), m_b(b), m_slopeRounding(0.0), m_a(a)
    {
    }

    double intercept() const { return m_a; }

    std::vector<std::int32_t> pointsOnIt() const
    {
        std::vector<std::int32_t> on;
        for (std::int32_t i = 1; i <= m_n; ++i)
            if (onIt(i))
                on.push_back(i);
        return on;
    }

    // The mean absolute deviation of the points from the line and the sum
    // of their squares, from the data as read: a point on the line
    // deviates by 0, the others by y - (a + b x) with one rounding.
    // (Deviations of the data less their means carry the rounding of the
    // means, 1e-4 for values near 1e12.)
    void deviations(double& abdev, double& chisq) const
    {
        double absolute = 0.0, squares = 0.0;
        for (std::int32_t i = 1; i <= m_n; ++i) {
            if (onIt(i))
                continue;
            const double r = checkedSub(m_y(i), checkedResult(std::fma(m_b, m_x(i), m_a)));
            absolute = checkedAdd(absolute, std::fabs(r));
            squares = checkedAdd(squares, checkedMul(r, r));
        }
        abdev = checkedDiv(absolute, static_cast<double>(m_n));
        chisq = squares;
    }

private:
    bool onIt(std::int32_t i) const
    {
        const double r = value(i) - m_a;
        return std::fabs(r) <= readingOffLine(m_x(i), m_y(i), m_b)
                                   + roundingOf(std::fabs(m_y(i)) + std::fabs(m_b * m_x(i)) + std::fabs(m_a));
    }
    double value(std::int32_t i) const { return checkedResult(std::fma(-m_b, m_x(i), m_y(i))); }
    double rounding(std::int32_t i) const
    {
        return readingOffLine(m_x(i), m_y(i), m_b) + UnitRoundoff * std::fabs(value(i));
    }

    const BoundedArray<double>& m_x;
    const BoundedArray<double>& m_y;
    std::int32_t m_n;
    double m_b, m_slopeRounding;
    double m_a = 0.0;
    std::int32_t m_low = 0, m_high = 0;
};

// The start of the fit. It runs on the data shifted by their means
// (xt = x - mean x, yt = y - mean y), so that the least-squares start, the
// slope function's sums of x and its dead band (relative to y) keep their
// digits on data far from zero. Shifting both coordinates leaves the slope
// and the residuals as they are and moves the intercept by my - b mx.
//
// The means are those of the library's least-squares line
// (formCentredSums), rounded to doubles, and its line is the start: in the
// shifted coordinates it passes through what the rounding of the means
// left, (mx.rest, my.rest), with the slope Sxy / Sxx, and the standard
// error of its slope is Sqr(chi^2 / (n Sxx)) (Numerical Recipes' del =
// n sxx - sx^2 of the shifted data is n Sxx).
struct LeastSquaresStart {
    BoundedArray<double> xt, yt;
    double b = 0, sigb = 0;
};

LeastSquaresStart leastSquaresStart(const BoundedArray<double>& x, const BoundedArray<double>& y,
                                    std::int32_t ndata)
{
    const std::int32_t n = ndata > 0 ? ndata : 0;
    const double N = static_cast<double>(ndata);
    const CentredSums sums =
        formCentredSums(
            N, n, [&](std::int64_t i) { return x(static_cast<std::int32_t>(i)); },
            [&](std::int64_t i) { return y(static_cast<std::int32_t>(i)); })
            .orRaise();
    LeastSquaresStart s{BoundedArray<double>(0, n), BoundedArray<double>(0, n)};
    for (std::int32_t j = 1; j <= n; ++j) {
        s.xt(j) = checkedSub(x(j), sums.mx.value);
        s.yt(j) = checkedSub(y(j), sums.my.value);
    }
    s.b = checkedDiv(sums.Sxy, sums.Sxx);
    const double a = sums.my.rest - s.b * sums.mx.rest;
    double chisq = 0.0;
    for (std::int32_t j = 1; j <= n; ++j) {
        const double r = s.yt(j) - (s.b * s.xt(j) + a);
        chisq = checkedAdd(chisq, r * r);
    }
    s.sigb = checkedSqrt(checkedDiv(chisq, checkedMul(N, sums.Sxx)));
    return s;
}

// From the least-squares start, the slope where the slope function
// changes sign (STAT_rofunc, on the shifted data, `arr` its work array):
// bracketed by steps of 1.6 times the previous one and bisected to one
// hundredth of the start's standard error.
double bisectedSlope(Sumtrix& lib, const LeastSquaresStart& start, BoundedArray<double>& arr, std::int32_t ndata)
{
    const BoundedArray<double>& xt = start.xt;
    const BoundedArray<double>& yt = start.yt;
    double aa = 0.0, abdevt = 0.0;
    double bb = start.b, sigb = start.sigb;
    double b1 = bb;
    double f1 = lib.STAT_rofunc(b1, xt, yt, arr, aa, abdevt, ndata);
    if (!(sigb > 0.0))
        return bb;
    double b2 = checkedAdd(bb, lib.Sign(3.0 * sigb, f1));
    double f2 = lib.STAT_rofunc(b2, xt, yt, arr, aa, abdevt, ndata);
    // Bracket the sign change, widening by the golden-ish factor 1.6.
    while (b2 != b1 && f1 * f2 > 0.0) {
        bb = checkedAdd(b2, checkedMul(1.6, checkedSub(b2, b1)));
        b1 = b2;
        f1 = f2;
        b2 = bb;
        f2 = lib.STAT_rofunc(b2, xt, yt, arr, aa, abdevt, ndata);
    }
    // Bisect to one hundredth of the standard error.
    sigb = 0.01 * sigb;
    while (std::fabs(b2 - b1) > sigb) {
        bb = b1 + (b2 - b1) / 2.0;
        if (bb == b1 || bb == b2)
            break;
        const double f = lib.STAT_rofunc(bb, xt, yt, arr, aa, abdevt, ndata);
        if (f * f1 >= 0.0) {
            f1 = f;
            b1 = bb;
        } else {
            b2 = bb;
        }
    }
    return bb;
}

// Reg_MedFit, with the points on the line when `onLine` is given.
void fitMedianLine(Sumtrix& lib, const BoundedArray<double>& x, const BoundedArray<double>& y, std::int32_t ndata,
                   double& a, double& b, double& abdev, double& chisq, std::vector<std::int32_t>* onLine)
{
    const std::int32_t n = ndata > 0 ? ndata : 0;
    // The points are all read: a count beyond the arrays fails before the
    // work arrays are dimensioned for it.
    x.requireRange(1, n);
    y.requireRange(1, n);

    const LeastSquaresStart start = leastSquaresStart(x, y, ndata);
    const BoundedArray<double>& xt = start.xt;
    const BoundedArray<double>& yt = start.yt;
    BoundedArray<double> arr(0, n);
    double bb = bisectedSlope(lib, start, arr, ndata);
    double aa = 0.0, abdevt = 0.0;
    // From there to the minimum exactly; the intercept is the median of
    // y - b x there, as for every slope.
    LadDescent descent(xt, yt, ndata, x, y);
    const LadDescent::Line best = descent.line(bb);
    bb = best.b;
    lib.STAT_rofunc(bb, xt, yt, arr, aa, abdevt, ndata);
    std::optional<MedianLine> line;
    // The minimum is a line through two points, p and q. Three or more
    // points on it, judged on the data as read, may be points typed on a
    // line of few digits, and the optimum is then one only within
    // rounding: every two of them give a line as good, and the slope of the
    // shifted data carries the rounding of the means (a typed line near 1e7
    // beside a point a million off it gave the intercept 0.13186 for
    // 0.13). Where they lie on one line within their rounding whose slope
    // is a decimal they define (lineWithinRounding), the line is that one,
    // at every magnitude of x.
    const LadDescent asRead(x, y, ndata, x, y);
    const std::vector<std::int32_t> on = asRead.pointsOn(asRead.through(best.p, best.q));
    if (on.size() >= 3) {
        std::vector<double> ox, oy;
        for (std::int32_t i : on) {
            ox.push_back(x(i));
            oy.push_back(y(i));
        }
        const LineWithinRounding typed = lineWithinRounding(RoundedPoints{.x = ox, .y = oy});
        if (typed.exact && typed.slopeIsDefinedDecimal) {
            bb = typed.exactSlope;
            line.emplace(x, y, ndata, bb, typed.exactIntercept, nullptr);
        }
    }
    // The intercept from the data as read: the median of y - b x is that
    // of the shifted data moved by my - b mx in exact arithmetic, and each
    // y - b x keeps its digits where my - b mx would carry the rounding of
    // the means.
    if (!line)
        line.emplace(x, y, ndata, bb, descent.slopeRounding(best));
    if (onLine)
        *onLine = line->pointsOnIt();
    a = line->intercept();
    b = bb;
    line->deviations(abdev, chisq);
}

} // namespace

void Sumtrix::Reg_MedFit(const BoundedArray<double>& x, const BoundedArray<double>& y, std::int32_t ndata, double& a,
                         double& b, double& abdev, double& chisq)
{
    fitMedianLine(*this, x, y, ndata, a, b, abdev, chisq, nullptr);
}

void medianFitThroughPoints(Sumtrix& lib, const BoundedArray<double>& x, const BoundedArray<double>& y,
                            std::int32_t ndata, double& a, double& b, double& abdev, double& chisq,
                            std::vector<std::int32_t>& onLine)
{
    std::vector<std::int32_t> points;
    fitMedianLine(lib, x, y, ndata, a, b, abdev, chisq, &points);
    onLine = std::move(points);
}

double Sumtrix::STAT_rofunc(double b, const BoundedArray<double>& xt, const BoundedArray<double>& yt,
                            BoundedArray<double>& arr, double& aa, double& abdevt, std::int32_t ndatat)
{
    if (ndatat < 1)
        return 0.0;
    for (std::int32_t j = 1; j <= ndatat; ++j)
        arr(j) = checkedSub(yt(j), checkedMul(xt(j), b));
    // The intercept is the median of y - b x.
    if (ndatat % 2 == 0) {
        const std::int32_t k = ndatat / 2;
        const double lower = this->Sort_selectf(k, ndatat, arr);
        const double upper = this->Sort_selectf(k + 1, ndatat, arr);
        aa = (lower + upper) / 2.0;
    } else {
        aa = this->Sort_selectf(ndatat / 2 + 1, ndatat, arr);   // (ndatat + 1) / 2 for odd ndatat
    }
    // The slope function: the sum of x over the points above the line minus
    // the sum over those below, ignoring points within a relative 1E-7 of it.
    abdevt = 0.0;
    double sum = 0.0;
    for (std::int32_t j = 1; j <= ndatat; ++j) {
        double d = yt(j) - checkedAdd(checkedMul(xt(j), b), aa);
        abdevt = checkedAdd(abdevt, std::fabs(d));
        if (yt(j) != 0.0)
            d = d / std::fabs(yt(j));
        if (std::fabs(d) > 1E-7)
            sum = checkedAdd(sum, checkedMul(this->Sign(1.0, d), xt(j)));
    }
    return sum;
}

double Sumtrix::Sort_selectf(std::int32_t k, std::int32_t n, BoundedArray<double>& arr)
{
    if (k < 1 || k > n)
        raiseError(ErrSubscript);
    std::int32_t l = 1;
    std::int32_t ir = n;
    for (;;) {
        if (ir <= l + 1) {
            if (ir == l + 1 && arr(ir) < arr(l))
                std::swap(arr(l), arr(ir));
            return arr(k);
        }
        // The middle index rounds half to even.
        const std::int32_t mid = toInt32((static_cast<double>(l) + static_cast<double>(ir)) / 2.0);
        std::swap(arr(mid), arr(l + 1));
        // Median of three: arr(l) <= arr(l + 1) <= arr(ir), which also
        // gives the partitioning scans their sentinels.
        if (arr(l) > arr(ir))
            std::swap(arr(l), arr(ir));
        if (arr(l + 1) > arr(ir))
            std::swap(arr(l + 1), arr(ir));
        if (arr(l) > arr(l + 1))
            std::swap(arr(l), arr(l + 1));
        std::int32_t i = l + 1;
        std::int32_t j = ir;
        const double pivot = arr(l + 1);
        for (;;) {
            do
                ++i;
            while (arr(i) < pivot);
            do
                --j;
            while (arr(j) > pivot);
            if (j < i)
                break;
            std::swap(arr(i), arr(j));
        }
        arr(l + 1) = arr(j);
        arr(j) = pivot;
        if (j < k) {
            l = i;
        } else {
            ir = j - 1;
            if (j == k)
                l = i;
        }
    }
}

} // namespace SumtrixLib
