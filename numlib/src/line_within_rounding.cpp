// Whether points whose coordinates carry rounding lie on one straight line
// within that rounding, and which line (Rounding.hpp). The decision is made
// in stages, each a function below, taken in this order:
//
// 1. scaledPoints: the points times powers of two (exact) where their sums
//    of squares would leave the double range.
// 2. fitWithRounding: the least-squares slope b (LeastSquaresLine) and how
//    far the rounding of the coordinates and of the computation can have
//    moved it, slopeRounding.
// 3. residualsAboutTheMeans: the test of every point against a line of a
//    slope within slopeRounding of b, each point judged apart.
// 4. flat line: points whose y are one value lie on the line of slope 0.
// 5. decimalSlope: the decimal that the slope's interval defines, where it
//    leaves every point a common intercept.
// 6. searchedSlope: otherwise, whether one slope near b leaves every point
//    a common intercept, the slopes that do and the line.
// 7. chosenIntercept: the intercept of the line, the decimal its interval
//    defines or the shortest within it.
//
// Each stage and constant has a row of its own in the rule's tests
// (numlib/tests/test_line_rule.cpp) that fails without it, but for what
// no typed data can show:
// - the cap MostSearchSteps: a row fails where it stops the search before
//   the ends of the slopes reach neighbouring doubles (25 steps), none
//   for a larger cap;
// - GoldenSection: rows fail at 0.3 and 0.4, none at 0.38, which brings
//   the search to the same lines;
// - the rounding of forming the residuals about the means (stage 3),
//   beside each point's allowance for the slope's rounding, which charges
//   the rounding of every point at once: no line tried comes near it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "SumtrixLib/AccurateLine.hpp"
#include "SumtrixLib/PowerOfTwoScale.hpp"
#include "SumtrixLib/Rounding.hpp"
#include "rounding_bounds.hpp"

namespace SumtrixLib {

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// 1. The points, scaled.
//
// Coordinates of up to 2^128 (some 3e38) keep their squares and sums of
// squares far inside the double range; larger and smaller ones are scaled
// by powers of two (sumScaleFor), x and y each by its own. The scaled
// copies are made only then; otherwise the points are read where they are.
class ScaledPoints {
public:
    ScaledPoints(const RoundedPoints& points, int xPower, int yPower)
        : m_n(points.size()), m_xPower(xPower), m_yPower(yPower)
    {
        m_x = scaled(points.x, xPower, m_xCopy);
        m_y = scaled(points.y, yPower, m_yCopy);
        m_ex = scaled(points.ex, xPower, m_exCopy);
        m_ey = scaled(points.ey, yPower, m_eyCopy);
        m_xReading = points.power + xPower;
        m_yReading = points.power + yPower;
        m_xFloor = ReadingFloor(m_xReading);
        m_yFloor = ReadingFloor(m_yReading);
    }

    std::size_t size() const { return m_n; }
    std::span<const double> x() const { return m_x; }
    std::span<const double> y() const { return m_y; }
    double X(std::size_t k) const { return m_x[k]; }
    double Y(std::size_t k) const { return m_y[k]; }
    // The rounding of each coordinate, scaled with it (readingOf scales
    // exactly with its value and its power).
    double EX(std::size_t k) const { return m_ex.empty() ? readingOf(m_x[k], m_xFloor) : m_ex[k]; }
    double EY(std::size_t k) const { return m_ey.empty() ? readingOf(m_y[k], m_yFloor) : m_ey[k]; }
    // Slopes and intercepts of the scaled points in the units given.
    double slopeAsGiven(double s) const { return std::ldexp(s, m_xPower - m_yPower); }
    double slopeScaled(double s) const { return std::ldexp(s, m_yPower - m_xPower); }
    double interceptAsGiven(double a) const { return std::ldexp(a, -m_yPower); }
    double xAsGiven(double v) const { return std::ldexp(v, -m_xPower); }
    // An intercept in the units of the values as read (whose decimals
    // count), and back.
    double interceptAsRead(double a) const { return std::ldexp(a, -m_yReading); }
    double interceptFromRead(double a) const { return std::ldexp(a, m_yReading); }

private:
    static std::span<const double> scaled(std::span<const double> v, int power, std::vector<double>& copy)
    {
        if (power == 0 || v.empty())
            return v;
        copy.resize(v.size());
        for (std::size_t k = 0; k < v.size(); ++k)
            copy[k] = std::ldexp(v[k], power);
        return copy;
    }

    std::size_t m_n;
    int m_xPower, m_yPower, m_xReading = 0, m_yReading = 0;
    ReadingFloor m_xFloor, m_yFloor;
    std::span<const double> m_x, m_y, m_ex, m_ey;
    std::vector<double> m_xCopy, m_yCopy, m_exCopy, m_eyCopy;
};

// ---------------------------------------------------------------------------
// 2. The least-squares slope and its rounding.
//
// Moving x_j by dx'_j and y_j by dy'_j moves b = Sxy / Sxx, to first order,
// by
//     sum_j (dx_j dy'_j + (dy_j - 2 b dx_j) dx'_j) / Sxx
// (dx_j, dy_j the deviations from the means; the means' own moves drop out
// since the deviations sum to 0), so the rounding of the coordinates moves
// it by at most
//     sum_j (|dx_j| ey_j + |dy_j - 2 b dx_j| ex_j) / Sxx.
// Forming b adds the rounding of the computation:
//     u (ComputingOfB |b| + ComputingOfSxy sum_j |dx_j dy_j| / Sxx).
// Each product dx_j dy_j is formed from two deviations, each a subtraction
// about the accurate mean (AccurateMean: the mean's own rounding is carried
// beyond a double's digits), then rounded and summed: up to 4 u of
// |dx_j dy_j| (ComputingOfSxy). Each square dx_j^2 alike carries 4 u of
// itself, which moves b by 4 u |b|, and the division u |b|: 5 u |b|, taken
// as 8 u |b| (ComputingOfB) for the deviations whose subtraction is not
// exact (data on both sides of 0), which carry one more u each
// (rounding_bounds.hpp).
constexpr double ComputingOfSxy = 4;

struct FittedSlope {
    LeastSquaresLine ls;
    double slopeRounding = 0;
};

std::optional<FittedSlope> fitWithRounding(const ScaledPoints& p)
{
    FittedSlope f;
    try {
        f.ls = leastSquaresLine(p.x(), p.y());
    } catch (const RuntimeError&) {
        return std::nullopt;   // Sxx of 0, or sums beyond the double range
    }
    const double b = f.ls.b, Sxx = f.ls.Sxx;
    if (!(Sxx > 0.0) || !std::isfinite(Sxx) || !std::isfinite(b))
        return std::nullopt;
    double moves = 0.0, products = 0.0;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const double u = f.ls.dx(p.X(k)), v = f.ls.dy(p.Y(k));
        moves += std::fabs(u) * p.EY(k) + std::fabs(v - 2.0 * b * u) * p.EX(k);
        products += std::fabs(u * v);
    }
    f.slopeRounding = moves / Sxx + UnitRoundoff * (ComputingOfB * std::fabs(b) + ComputingOfSxy * products / Sxx);
    return f;
}

// ---------------------------------------------------------------------------
// 3. The residuals about the means.
//
// Points on a line y = alpha + beta x in exact arithmetic leave residuals
// about the means v_i = dy_i - b dx_i = eta_i - mean(eta) + (beta - b) dx_i,
// where |eta_i| <= ey_i + |b| ex_i is what rounding moved the point off
// the line: the v_i are one value within
//     e_i = ey_i + |b| ex_i + slopeRounding |dx_i| + u (2 |dy_i| + 3 |b dx_i|)
// (the last term the rounding of forming v_i). The residuals are formed
// about the means so that the rounding of the computation stays of the
// size of the deviations, not of the values. This judges each point apart
// (its own allowance of slopeRounding |dx_i|): a point far from the others
// makes slopeRounding large, and it is stage 5 or 6 that finds whether one
// line passes within rounding of all of them. It is the sharper test where
// the intercepts lie far from the points: their rounding, which stage 6
// carries, is of their size, and would let points scattered by a few times
// their rounding pass for a line. And scattered data, most data, end here,
// before a search of some hundreds of passes over them.
RoundingInterval residualsAboutTheMeans(const ScaledPoints& p, const FittedSlope& f)
{
    RoundingInterval values;
    const double b = f.ls.b;
    for (std::size_t k = 0; k < p.size() && !values.empty(); ++k) {
        const double u = f.ls.dx(p.X(k)), v = f.ls.dy(p.Y(k));
        const double bound = p.EY(k) + std::fabs(b) * p.EX(k) + f.slopeRounding * std::fabs(u)
                             + UnitRoundoff * (2.0 * std::fabs(v) + 3.0 * std::fabs(b * u));
        values.add(v - b * u, bound);
    }
    return values;
}

// ---------------------------------------------------------------------------
// The intercepts within rounding of every point for a decimal slope, beta
// the double nearest it: the intercepts y_i - beta x_i, each formed with
// one rounding (fma), and how far rounding can have moved each: the
// point's own rounding, ey_i + |beta| ex_i, the forming's, u |y_i - beta x_i|,
// and the reading of the slope, u |beta x_i|.
RoundingInterval interceptsFor(const ScaledPoints& p, double beta)
{
    RoundingInterval r;
    for (std::size_t k = 0; k < p.size() && !r.empty(); ++k) {
        const double v = std::fma(-beta, p.X(k), p.Y(k));
        r.add(v, p.EY(k) + std::fabs(beta) * p.EX(k) + UnitRoundoff * (std::fabs(beta * p.X(k)) + std::fabs(v)));
    }
    return r;
}

// ---------------------------------------------------------------------------
// 7. The intercept of the line: among `scaled` (the intercepts of its
// slope), the decimal that `all` (the intercepts of every slope within
// rounding) defines, else the shortest decimal of `scaled`, else its
// middle. `largestTerms`, the largest |y| + |b x|, is what tells how
// narrow an interval about 0 defines it.
struct ChosenIntercept {
    double value;
    bool defined;
};

ChosenIntercept chosenIntercept(const ScaledPoints& p, const RoundingInterval& scaled, const RoundingInterval& all,
                                double largestTerms)
{
    const auto inData = [&p](double v) { return p.interceptAsRead(v); };
    const auto fromData = [&p](double v) { return p.interceptFromRead(v); };
    const double defined = fromData(definedDecimalWithin(inData(all.low), inData(all.high), inData(largestTerms)));
    if (scaled.holds(defined))
        return {defined, true};
    const double a = fromData(shortestDecimalWithin(inData(scaled.low), inData(scaled.high)));
    return {scaled.holds(a) ? a : std::midpoint(scaled.low, scaled.high), false};
}

// ---------------------------------------------------------------------------
// 5. A decimal slope.
//
// Data people type lie on lines of few digits: a constant difference
// (slope 1), a slope such as 0.5 or 2345.678. The slope is the shortest
// decimal within slopeRounding of b, where the interval defines it
// (DecimalEvidence: its unit is at least a thousand times the interval's
// width) and an intercept lies within rounding of every point for it.
//
// No other decimal of the interval can be the line's. One of more digits
// has a unit below a thousandth of the shortest's: the interval, narrower
// than that, holds no other multiple of a tenth of the shortest's unit, so
// it defines none of them. And 0 (no digits at all) lies within
// slopeRounding of b only where the slope does not stand clear of its
// rounding, which makes a line only of points whose y are one value, found
// before (stage 4).

struct LineFound {
    double slope;
    RoundingInterval slopes, intercepts;   // the intercepts of `slope`, and of every slope within rounding
    RoundingInterval atSlope;
    bool decimal;
};

std::optional<LineFound> decimalSlope(const ScaledPoints& p, double b, double slopeRounding)
{
    const double low = p.slopeAsGiven(b - slopeRounding), high = p.slopeAsGiven(b + slopeRounding);
    const double width = p.slopeAsGiven(2.0 * slopeRounding);
    const std::vector<ShortDecimal> shortest = shortDecimalsWithin(low, high, 1);
    if (shortest.empty() || !(shortest.front().unit >= DecimalEvidence * width))
        return std::nullopt;
    const double scaled = p.slopeScaled(shortest.front().value);
    const RoundingInterval a = interceptsFor(p, scaled);
    if (a.empty())
        return std::nullopt;
    return LineFound{scaled, {scaled, scaled}, a, a, true};
}

// ---------------------------------------------------------------------------
// 6. A slope found by search.
//
// Without a decimal slope, the points lie on a line where some slope beta
// near b leaves them a common intercept: the intercepts v_i = y_i - beta x_i,
// each within B_i of its exact value, spread by
//     g(beta) = max_i (v_i - B_i) - min_i (v_i + B_i),
// and the points lie on a line where g(beta) <= 0. A line within rounding
// of every point has a slope within slopeRounding of b (stage 2); the
// slopes searched are those within twice that, room for what a
// first-order bound leaves out.
//
// Each v_i is formed with one rounding (fma), and B_i holds the rounding
// of the point and of forming v_i,
//     B_i = ey_i + s ex_i + u V_i,
// s the largest |beta| and V_i the largest |v_i| over the slopes searched
// (|v_i| is convex in beta: its value at one end). Taken so, B_i is one
// value for every slope searched, of either sign, a little more than the
// rounding at each (by u |x_i| times the slopes' spread, 4 slopeRounding,
// at most), and as every v_i is linear in beta, g is convex: it is searched
// by golden sections for its least value, and the slopes where g <= 0, an
// interval about it, by bisection of its ends.
//
// Each golden section keeps 0.618 of the slopes, so some 80 of them bring
// slopes of any spread about b to neighbouring doubles (0.618^80 < 2^-55)
// and 200 leave room for slopes that differ in their exponents; a
// bisection halves them, and 200 of them find an end to far below any
// rounding the points have. The search stops earlier where the division
// points meet, after a handful of steps on the lines people type; the cap
// bounds the work where the slopes searched reach down to 0, whose
// neighbouring doubles lie a thousand halvings below them.
constexpr int MostSearchSteps = 200;
constexpr double GoldenSection = 0.3819660112501051;   // (3 - sqrt 5) / 2

class InterceptSpread {
public:
    InterceptSpread(const ScaledPoints& p, double lo, double hi) : m_p(p), m_lo(lo), m_hi(hi), m_bounds(p.size())
    {
        const double steepest = std::max(std::fabs(lo), std::fabs(hi));
        for (std::size_t k = 0; k < p.size(); ++k) {
            const double largest = std::max(std::fabs(std::fma(-lo, p.X(k), p.Y(k))),
                                            std::fabs(std::fma(-hi, p.X(k), p.Y(k))));
            m_bounds[k] = p.EY(k) + steepest * p.EX(k) + UnitRoundoff * largest;
        }
    }

    double lo() const { return m_lo; }
    double hi() const { return m_hi; }

    // g(beta).
    double operator()(double beta) const
    {
        double low = -Infinity, high = Infinity;
        for (std::size_t k = 0; k < m_p.size(); ++k) {
            const double v = std::fma(-beta, m_p.X(k), m_p.Y(k));
            low = std::max(low, v - m_bounds[k]);
            high = std::min(high, v + m_bounds[k]);
        }
        return low - high;
    }
    // The intercepts within rounding of every point for beta.
    RoundingInterval intercepts(double beta) const
    {
        RoundingInterval r;
        for (std::size_t k = 0; k < m_p.size() && !r.empty(); ++k)
            r.add(std::fma(-beta, m_p.X(k), m_p.Y(k)), m_bounds[k]);
        return r;
    }

private:
    const ScaledPoints& m_p;
    double m_lo, m_hi;              // the slopes searched
    std::vector<double> m_bounds;   // B_i
};

// The slope of least g, starting from `start`, and g there.
std::pair<double, double> leastSpread(const InterceptSpread& g, double start)
{
    double lo = g.lo(), hi = g.hi(), best = start;
    double bestSpread = g(start);
    for (int k = 0; k < MostSearchSteps && bestSpread > 0; ++k) {
        const double m1 = lo + GoldenSection * (hi - lo), m2 = hi - GoldenSection * (hi - lo);
        if (!(lo < m1 && m1 < m2 && m2 < hi))
            break;
        const double g1 = g(m1), g2 = g(m2);
        if (g1 <= g2)
            hi = m2;
        else
            lo = m1;
        if (std::min(g1, g2) < bestSpread) {
            bestSpread = std::min(g1, g2);
            best = g1 <= g2 ? m1 : m2;
        }
    }
    return {best, bestSpread};
}

// The end of the slopes where g <= 0 between `inside` (where it holds) and
// `outside`.
double edgeOfTheSlopes(const InterceptSpread& g, double outside, double inside)
{
    if (g(outside) <= 0)
        return outside;
    for (int k = 0; k < MostSearchSteps; ++k) {
        const double middle = std::midpoint(outside, inside);
        if (middle == outside || middle == inside)
            break;
        (g(middle) <= 0 ? inside : outside) = middle;
    }
    return inside;
}

std::optional<LineFound> searchedSlope(const ScaledPoints& p, const FittedSlope& f)
{
    const double b = f.ls.b, reach = 2.0 * f.slopeRounding;
    const InterceptSpread g(p, b - reach, b + reach);
    // The line is the least-squares one where it lies within rounding of
    // every point (the search starts there), else the one that fits best.
    const auto [slope, spread] = leastSpread(g, b);
    if (spread > 0)
        return std::nullopt;
    const double low = edgeOfTheSlopes(g, g.lo(), slope), high = edgeOfTheSlopes(g, g.hi(), slope);
    const RoundingInterval at = g.intercepts(slope);
    RoundingInterval all = at;
    for (double beta : {low, high}) {
        const RoundingInterval more = g.intercepts(beta);
        if (!more.empty())
            all = {std::min(all.low, more.low), std::max(all.high, more.high)};
    }
    return LineFound{slope, {low, high}, all, at, false};
}

} // namespace

// ---------------------------------------------------------------------------
// The stages in their order.
LineWithinRounding lineWithinRounding(const RoundedPoints& points)
{
    LineWithinRounding line;
    const std::size_t n = points.size();
    RoundingInterval xs;
    const ReadingFloor reading(points.power);
    for (std::size_t k = 0; k < n && !xs.empty(); ++k)
        xs.add(points.x[k], points.ex.empty() ? readingOf(points.x[k], reading) : points.ex[k]);
    line.vertical = !xs.empty();
    if (line.vertical || n < 2)
        return line;

    // 1. The points, scaled where their squares need it.
    double largestX = 0.0, largestY = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        largestX = std::max(largestX, std::fabs(points.x[k]));
        largestY = std::max(largestY, std::fabs(points.y[k]));
    }
    if (!std::isfinite(largestX) || !std::isfinite(largestY))
        return line;
    const int xPower = sumScaleFor(largestX), yPower = sumScaleFor(largestY);
    const ScaledPoints p(points, xPower, yPower);

    // 2. The least-squares slope and its rounding; the line itself for
    // callers where the points were not scaled.
    const std::optional<FittedSlope> fit = fitWithRounding(p);
    if (!fit)
        return line;
    if (xPower == 0 && yPower == 0)
        line.leastSquares = fit->ls;
    const double b = fit->ls.b, slopeRounding = fit->slopeRounding;
    line.leastSquaresSlope = p.slopeAsGiven(b);
    line.leastSquaresSlopeRounding = p.slopeAsGiven(slopeRounding);
    line.meanX = p.xAsGiven(fit->ls.mx.value + fit->ls.mx.rest);

    // 3. The residuals about the means. A slope that does not stand clear
    // of its rounding makes a certain line only of points whose y are one
    // value.
    line.values = residualsAboutTheMeans(p, *fit);
    RoundingInterval flat;
    for (std::size_t k = 0; k < n && !flat.empty(); ++k)
        flat.add(p.Y(k), p.EY(k));
    if (line.values.empty() || !(std::fabs(b) > slopeRounding || !flat.empty()))
        return line;

    double largestTerms = 0.0;
    for (std::size_t k = 0; k < n; ++k)
        largestTerms = std::max(largestTerms, std::fabs(p.Y(k)) + std::fabs(b * p.X(k)));
    const auto setLine = [&](const LineFound& found) {
        const ChosenIntercept a = chosenIntercept(p, found.atSlope, found.intercepts, largestTerms);
        line.exact = true;
        line.slopeIsDefinedDecimal = found.decimal;
        line.interceptIsDefinedDecimal = a.defined;
        line.exactSlope = p.slopeAsGiven(found.slope);
        line.slopes = {p.slopeAsGiven(found.slopes.low), p.slopeAsGiven(found.slopes.high)};
        line.exactIntercept = p.interceptAsGiven(a.value);
        line.intercepts = {p.interceptAsGiven(found.intercepts.low), p.interceptAsGiven(found.intercepts.high)};
    };

    // 4. A flat line.
    if (!flat.empty()) {
        setLine({0.0, {0.0, 0.0}, flat, flat, true});
        return line;
    }
    // 5. A decimal slope, else 6. a slope found by search; 7. in setLine.
    std::optional<LineFound> found = decimalSlope(p, b, slopeRounding);
    if (!found)
        found = searchedSlope(p, *fit);
    if (found)
        setLine(*found);
    return line;
}

bool LineWithinRounding::fittedValuesSpread(std::span<const double> fitted, std::span<const double> x, double a,
                                           double b) const
{
    if (std::isnan(leastSquaresSlopeRounding))
        return false;
    RoundingInterval common;
    for (std::size_t k = 0; k < std::min(fitted.size(), x.size()) && !common.empty(); ++k)
        common.add(fitted[k], roundingOf(std::fabs(a) + std::fabs(b * x[k]))
                                      + leastSquaresSlopeRounding * std::fabs(x[k] - meanX));
    return common.empty();
}

std::vector<double> differenceRoundings(std::span<const double> a, std::span<const double> b, int power)
{
    std::vector<double> r(std::min(a.size(), b.size()));
    const ReadingFloor reading(power);
    for (std::size_t k = 0; k < r.size(); ++k)
        r[k] = differenceRounding(a[k], b[k], reading);
    return r;
}

} // namespace SumtrixLib
