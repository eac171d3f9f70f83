// Point-by-point diagnostics of a fitted straight line, and the estimate
// with its confidence and prediction limits at one point of a multiple
// regression.
//
// The diagnostics are the usual ones of a least-squares line with p = 2
// parameters (see e.g. Montgomery, Peck and Vining, Introduction to Linear
// Regression Analysis, ch. 4 and 6): leverage h = 1/n + (x - mean)^2/Sxx,
// standardized residual e/sqrt(MSE (1 - h)), R-student
// e sqrt((n - p - 1)/((1 - h) SSE - e^2)), Cook's distance
// e^2/(p MSE) h/(1 - h)^2, DFFITS sqrt(h/(1 - h)) R-student, the PRESS
// residual e/(1 - h) and the expected normal score of each residual by
// Blom's plotting position (r - 3/8)/(n + 1/4) on the mid-rank r.
//
// A point with leverage 1 (all other points at one x) has no PRESS
// residual, Cook's distance or DFFITS (and, for residueThroughPoints, no
// studentized or deleted residual), and a zero mean leaves the weighted
// deviation undefined: those entries are NaN (printed "n/a") and every
// other entry is computed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

#include "SumtrixLib/AccurateLine.hpp"
#include "SumtrixLib/Rounding.hpp"
#include "SumtrixLib/Sumtrix.hpp"
#include "accurate_sums.hpp"
#include "fault_watch.hpp"
#include "rounding_bounds.hpp"
#include "step_paths.hpp"

namespace SumtrixLib {

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int LineParameters = 2;

// An array of STAT_Residue as its statements address it, element i at (i):
// the caller's bounds-checked array, or a plain pointer to element 1 of an
// array known to hold every element the statements touch.
struct Checked {
    BoundedArray<double>* a;
    double& operator()(std::int32_t i) const { return (*a)(i); }
};
struct CheckedInput {
    const BoundedArray<double>* a;
    const double& operator()(std::int32_t i) const { return (*a)(i); }
};
struct Plain {
    double* p;
    double& operator()(std::int32_t i) const { return p[i - 1]; }
};
struct PlainInput {
    const double* p;
    const double& operator()(std::int32_t i) const { return p[i - 1]; }
};

// A per-point output nobody reads: each element is written and read back
// within one statement, so one slot serves every point.
struct Discard {
    double* slot;
    double& operator()(std::int32_t) const { return *slot; }
};

// The sums the later statements use.
struct FitSums {
    double Sxx, SSE;
};

// The points a line passes through as its fit knows them, ascending in
// 1..n (any order and repeats are accepted); an index outside 1..n fails.
std::vector<std::int32_t> pointsOnLine(std::span<const std::int32_t> onLine, std::int32_t n)
{
    std::vector<std::int32_t> points(onLine.begin(), onLine.end());
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (!points.empty() && (points.front() < 1 || points.back() > n))
        raiseError(ErrSubscript);
    return points;
}

// The first statements: the fitted values, the residues and MSE. A point
// on the line (onLine, ascending) is fitted by its own y with a residue of
// exactly 0, as in exact arithmetic. A zero Sxx or n, an element that is
// not there or a failing checked operation stops them where they stand.
//
// A least-squares line given `exactly` (LeastSquaresLine) has its residues
// from that: y - (a + b x) with a and b rounded to doubles carries their
// rounding, and its fitted values are y less the residue.
template <class In, class Dev, class Out>
FitSums residueFit(double b0, double b1, In x, In y, double VarX, double MeanX, std::int32_t n, double& MSE,
                  Dev Deviation, Out Pred, Out Residue, std::span<const std::int32_t> onLine = {},
                  const LeastSquaresLine* exactly = nullptr)
{
    const double N = static_cast<double>(n);
    // Elements of (X'X)^-1 for the design (1, x); a zero Sxx or n fails
    // the call.
    const double Sxx = checkedMul(N - 1.0, VarX);
    checkedAdd(checkedDiv(1.0, N), checkedDiv(checkedMul(MeanX, MeanX), Sxx));

    double SSE = 0.0;
    std::size_t next = 0;   // the next point on the line
    for (std::int32_t i = 1; i <= n; ++i) {
        Deviation(i) = checkedSub(x(i), y(i));
        if (next < onLine.size() && onLine[next] == i) {
            ++next;
            Pred(i) = y(i);
            Residue(i) = 0.0;
            continue;
        }
        if (exactly) {
            Residue(i) = exactly->residual(x(i), y(i));
            Pred(i) = checkedSub(y(i), Residue(i));
        } else {
            // a + b x with one rounding: the product is not rounded before
            // the intercept is added, so a steep line far from zero keeps
            // the digits of its fitted values.
            Pred(i) = checkedResult(std::fma(x(i), b1, b0));
            // y - (b0 + b1 x) to the last place of the residue: b1 x and y
            // less it are formed exactly (fma, TwoSum), and only then is the
            // intercept taken off. Formed as y less the fitted value, the
            // residue would carry the rounding of that (6e-8 near 1e9),
            // which the regression of the residues on the fitted values
            // extrapolates to its intercept, some 1e4 spreads of the data
            // away (6.09129 for 6.09114).
            const double p = checkedMul(b1, x(i)), pRest = std::fma(b1, x(i), -p);
            const ExactValue d = exactDifference(y(i), p);
            Residue(i) = checkedResult((d.value - b0) + (d.rest - pRest));
        }
        SSE = checkedAdd(SSE, checkedMul(Residue(i), Residue(i)));
    }
    MSE = checkedDiv(SSE, N - 2.0);
    return {Sxx, SSE};
}

// What leaving point i out leaves of the others: whether they lie on a
// straight line within their rounding (Rounding.hpp), and, asked for
// `residualSum`, the residual sum of squares of their own least-squares
// line, from its residuals to more than a double's digits
// (LeastSquaresLine); NaN where it cannot be formed. With `lineOfOthers`
// their line is formed where they lie on a line too (its sum of squares
// is then their rounding alone).
struct WithoutPoint {
    bool onALine = false;
    double SSE = NaN;
    // Of the others' own line, with `residualSum`: their Sxx and the
    // point's residual from that line (its deleted residual).
    double Sxx = NaN, deletedResidual = NaN;
};

template <class In>
WithoutPoint withoutPoint(In x, In y, std::int32_t n, std::int32_t i, bool residualSum, bool lineOfOthers = false)
{
    std::vector<double> ox, oy;
    ox.reserve(static_cast<std::size_t>(n));
    oy.reserve(static_cast<std::size_t>(n));
    for (std::int32_t k = 1; k <= n; ++k) {
        if (k != i) {
            ox.push_back(x(k));
            oy.push_back(y(k));
        }
    }
    WithoutPoint w;
    w.onALine = lineWithinRounding(RoundedPoints{.x = ox, .y = oy}).exact;
    if ((w.onALine && !lineOfOthers) || !residualSum)
        return w;
    try {
        const LeastSquaresLine line = leastSquaresLine(ox, oy);
        CompensatedSum squares;
        for (std::size_t k = 0; k < ox.size(); ++k) {
            const double e = line.residual(ox[k], oy[k]);
            squares.add(checkedMul(e, e));
        }
        w.SSE = squares.value();
        w.Sxx = line.Sxx;
        w.deletedResidual = line.residual(x(i), y(i));
    } catch (const RuntimeError&) {
    }
    return w;
}

// Everything but the normal scores, in the order of the published
// statements: an element that is not there, or a failing checked
// operation, stops them where it stands.
//
// q = (1 - h) SSE - e^2 is (1 - h) times the residual sum of squares of
// the line fitted without the point. For a point that takes most of SSE
// the two terms cancel, and `withinRounding` forms q from what is left out
// instead (at most a few points: those whose removal takes at least half
// of SSE, with their leverages summing to 2):
// - the other points on a line within their rounding (a moved point beside
//   a line typed in decimals) leave q = 0 in exact arithmetic, where as
//   computed it is the rounding of SSE, 1e-27 beside an e^2 of 1e-4. The
//   deleted residual of a point off that line is infinite (e over no
//   scatter at all), and so is its DFFITS; a point on it keeps the
//   "otherwise 0".
// - otherwise, of a least-squares line given `exactly`, q is (1 - h) times
//   the residual sum of squares of the others' own line: an outlier a
//   million times the scatter keeps the digits of its deleted residual.
//
// A point far from the others (leverage over 1/2, at most three points)
// of such a line has 1 - h from the others too: 1 - h is
// (n - 1)/n Sxx' / Sxx with Sxx' the others' own, where 1 minus a leverage
// that rounds to 1 is rounding alone. Its residue is then (1 - h) d, with
// d its residual from the others' line, and q is (1 - h) SSE': a point at
// 1e13 beside points near 10, whose residue is below the rounding of its
// fitted value, keeps the digits of all its diagnostics. Where the others
// lie on a line within their rounding q is 0, and whether the point lies
// on that line is judged on the points as read (all of them on one line
// within their rounding), not on its residue: (1 - h) d is below the
// rounding of the fitted value at any distance, 0.01 off the line at
// 180000 as much as at 1e10.
//
// A point whose others all lie at one x (within their rounding) has
// leverage 1: the error of its residual is 0 (and so is its least-squares
// residual), and the line fitted without it does not exist. With
// `withinRounding` its studentized and deleted residuals are NaN, as its
// DFFITS and PRESS residual are, not 0 / 0 taken for 0; where the line has
// scatter (MSE > 0) so is its Cook's distance, which on an exact line keeps
// the 0 of every point.
template <class In>
bool othersAtOneX(In x, std::int32_t n, std::int32_t i)
{
    RoundingInterval others;
    for (std::int32_t k = 1; k <= n && !others.empty(); ++k)
        if (k != i)
            others.add(x(k), readingOf(x(k)));
    return !others.empty();
}

// Whether the points lie on one straight line within their rounding.
template <class In>
bool onALineWithinRounding(In x, In y, std::int32_t n)
{
    std::vector<double> px, py;
    px.reserve(static_cast<std::size_t>(n));
    py.reserve(static_cast<std::size_t>(n));
    for (std::int32_t k = 1; k <= n; ++k) {
        px.push_back(x(k));
        py.push_back(y(k));
    }
    return lineWithinRounding(RoundedPoints{.x = px, .y = py}).exact;
}

template <class In, class Out>
void residueStatements(double b0, double b1, In x, In y, double VarX, double MeanX, double MeanY, std::int32_t n,
                       double& MSE, Out Deviation, Out Pred, Out Residue, Out SEr, Out StdtRes,
                       Out RStdtRes, Out h, Out Cook, Out DFFITS, Out PRESS, Out SemiStdtRes, Out WtDev,
                       std::span<const std::int32_t> onLine, bool withinRounding = false,
                       const LeastSquaresLine* exactly = nullptr)
{
    const double p = LineParameters;
    const double N = static_cast<double>(n);
    const auto [Sxx, SSE] = residueFit(b0, b1, x, y, VarX, MeanX, n, MSE, Deviation, Pred, Residue, onLine, exactly);

    const double meanProduct = MeanX * MeanY;
    // Whether all the points lie on one line within their rounding, judged
    // once where a point's diagnostics need it.
    std::optional<bool> allOnALine;
    for (std::int32_t i = 1; i <= n; ++i) {
        const double xi = x(i);
        // h = (c11 x + c01) x + (c01 x + c0), in the form that does not
        // cancel terms of size MeanX^2/Sxx; the distance from the mean of a
        // least-squares line given exactly from its mean to more than a
        // double's digits (near 1.6e9 the mean's rounding is 1e-7, beside
        // distances of 1e-2). A leverage that exceeds 1 only by rounding is
        // 1, and so is that of a point whose others lie at one x.
        const double dx = exactly ? exactly->dx(xi) : xi - MeanX;
        double hi = 1.0 / N + dx * dx / Sxx;
        if (hi > 1.0 && zeroWithinRounding(hi - 1.0, 1.0))
            hi = 1.0;
        const bool leverageOne = withinRounding && hi > 0.5 && othersAtOneX(x, n, i);
        if (leverageOne)
            hi = 1.0;
        h(i) = hi;
        double omh = 1.0 - hi;
        double e = Residue(i);
        // The others' SSE where the point's 1 - h and residue come from
        // them; NaN otherwise.
        double othersSSE = NaN;
        // Where they come from others that lie on a line: whether the point
        // lies off it.
        std::optional<bool> offTheOthersLine;
        // What leaving the point out leaves, formed at most once.
        WithoutPoint far;
        bool farFormed = false;
        if (!leverageOne && withinRounding && exactly && n > 3 && hi > 0.5) {
            far = withoutPoint(x, y, n, i, true, true);
            farFormed = true;
            if (far.Sxx > 0.0 && std::isfinite(far.deletedResidual) && (far.onALine || std::isfinite(far.SSE))) {
                omh = (N - 1.0) / N * (far.Sxx / exactly->Sxx);
                e = omh * far.deletedResidual;
                Residue(i) = e;
                Pred(i) = y(i) - e;
                if (far.onALine) {
                    if (!allOnALine)
                        allOnALine = onALineWithinRounding(x, y, n);
                    offTheOthersLine = !*allOnALine;
                }
                else
                    othersSSE = far.SSE;
            }
        }
        if (p * MSE > 0.0)
            Cook(i) = omh == 0.0 ? NaN : e * e / (p * MSE) * hi / (omh * omh);
        else
            Cook(i) = 0.0;
        if (MSE > 0.0)
            SemiStdtRes(i) = e / std::sqrt(MSE);
        // A leverage that rounds above 1 leaves the error undefined too.
        SEr(i) = omh * MSE >= 0.0 ? std::sqrt(omh * MSE) : NaN;
        StdtRes(i) = SEr(i) > 0.0 ? e / SEr(i) : 0.0;
        const bool fromOthers = !std::isnan(othersSSE);
        double q = fromOthers ? omh * othersSSE : omh * SSE - e * e;
        bool infinite = false;
        if (offTheOthersLine) {
            q = 0.0;
            infinite = *offTheOthersLine;
        } else if (!fromOthers && withinRounding && n > 3 && SSE > 0.0 && std::isfinite(e) && !(q > 0.5 * omh * SSE)) {
            const WithoutPoint w = farFormed ? far : withoutPoint(x, y, n, i, exactly != nullptr);
            if (w.onALine) {
                // Whether the point lies on the others' line is judged as
                // for a far point: its residue may lie within the rounding
                // of its fitted value and still be off the line.
                if (!allOnALine)
                    allOnALine = onALineWithinRounding(x, y, n);
                q = 0.0;
                infinite = !*allOnALine;
            } else if (!std::isnan(w.SSE)) {
                q = omh * w.SSE;
            }
        }
        if (infinite)
            RStdtRes(i) = std::copysign(std::numeric_limits<double>::infinity(), e);
        else
            RStdtRes(i) = q > 0.0 ? e * std::sqrt((N - p - 1.0) / q) : 0.0;
        if (leverageOne) {
            RStdtRes(i) = NaN;
            StdtRes(i) = NaN;
        }
        DFFITS(i) = (omh == 0.0 || hi / omh < 0.0) ? NaN : std::sqrt(hi / omh) * RStdtRes(i);
        PRESS(i) = omh == 0.0 ? NaN : e / omh;
        WtDev(i) = meanProduct == 0.0 ? NaN : (y(i) - MeanY) * (xi - MeanX) / meanProduct * (xi - y(i));
    }
}

// Blom's plotting position (r - 3/8)/(n + 1/4) of the mid-rank r, as a
// normal quantile in residual units.
double normalScore(Sumtrix& lib, double rank, std::int32_t n, double rootMSE)
{
    return rootMSE * lib.STAT_InvNorm((rank - 0.375) / (static_cast<double>(n) + 0.25));
}

// The normal scores from a sort of the point numbers by residue: the
// mid-rank of every residue, and so its score, is that of any sort of the
// residues, ties included. Residues that follow each other within the sum
// of their roundings (`rounding`, by point from 0; empty: equal residues
// alone) are tied.
void normalScoresBySortedPoints(Sumtrix& lib, std::int32_t n, const double* residue, double* scores, double MSE,
                                const std::vector<double>& rounding)
{
    std::vector<std::int32_t> point(static_cast<std::size_t>(n));
    std::iota(point.begin(), point.end(), 0);
    std::sort(point.begin(), point.end(), [residue](std::int32_t l, std::int32_t r) { return residue[l] < residue[r]; });
    const auto tied = [&](std::int32_t lower, std::int32_t upper) {
        const double gap = residue[upper] - residue[lower];
        return rounding.empty() ? gap <= 0.0
                                : gap <= rounding[static_cast<std::size_t>(lower)]
                                             + rounding[static_cast<std::size_t>(upper)];
    };
    const double rootMSE = std::sqrt(MSE);
    // Sorted positions j..jt-1 (from 0) hold tied residues.
    std::size_t j = 0;
    while (j < point.size()) {
        std::size_t jt = j + 1;
        while (jt < point.size() && tied(point[jt - 1], point[jt]))
            ++jt;
        const double rank = jt - j == 1 ? static_cast<double>(j + 1)
                                        : 0.5 * (static_cast<double>(j + 1) + static_cast<double>(jt + 1) - 1.0);
        const double score = normalScore(lib, rank, n, rootMSE);
        for (std::size_t k = j; k < jt; ++k)
            scores[point[k]] = score;
        j = jt;
    }
}

// The rounding of the residue of each point (from 0) of the line
// b0 + b1 x: that of its own values as read and of forming it. The residue
// is formed to its last place (residueFit), not from the fitted value
// rounded to a double, so forming it rounds it by a unit or two of its own
// size. Empty when `withinRounding` is not asked for.
std::vector<double> residueRoundings(bool withinRounding, double b0, double b1, const BoundedArray<double>& x,
                                     const BoundedArray<double>& y, std::int32_t n)
{
    std::vector<double> rounding;
    if (!withinRounding)
        return rounding;
    rounding.resize(static_cast<std::size_t>(std::max<std::int32_t>(n, 0)));
    for (std::int32_t i = 1; i <= n; ++i) {
        const double e = y(i) - std::fma(x(i), b1, b0);
        rounding[static_cast<std::size_t>(i - 1)] =
            readingOffLine(x(i), y(i), b1) + 2.0 * UnitRoundoff * std::fabs(e);
    }
    return rounding;
}

} // namespace

namespace {

// STAT_Residue of a line through the points onLine (checked, ascending),
// with what is zero in exact arithmetic judged within rounding when
// `withinRounding` asks for it: residues within rounding of each other tied
// in the normal scores, and a deleted residual's q (residueStatements).
void residueDiagnostics(Sumtrix& lib, std::span<const std::int32_t> onLine, bool withinRounding, double b0, double b1,
                        const BoundedArray<double>& x, const BoundedArray<double>& y, double VarX, double MeanX,
                        double MeanY, std::int32_t n, double& MSE, BoundedArray<double>& Deviation,
                        BoundedArray<double>& Pred, BoundedArray<double>& Residue, BoundedArray<double>& SEr,
                        BoundedArray<double>& StdtRes, BoundedArray<double>& RStdtRes, BoundedArray<double>& h,
                        BoundedArray<double>& Cook, BoundedArray<double>& DFFITS, BoundedArray<double>& NormalResidue,
                        BoundedArray<double>& PRESS, BoundedArray<double>& SemiStdtRes, BoundedArray<double>& WtDev,
                        const LeastSquaresLine* exactly = nullptr)
{
    // Arrays that hold every element the statements touch are addressed
    // plainly; the normal scores are written last, so their array may not
    // be the residues' own.
    BoundedArray<double>* const outputs[] = {&Deviation, &Pred,   &Residue,       &SEr,   &StdtRes,
                                             &RStdtRes,  &h,      &Cook,          &DFFITS, &NormalResidue,
                                             &PRESS,     &SemiStdtRes, &WtDev};
    bool plain = n >= 3 && covers(x, 1, n) && covers(y, 1, n) && &NormalResidue != &Residue;
    for (const BoundedArray<double>* out : outputs)
        plain = plain && covers(*out, 1, n);
    if (!plain) {
        residueBoundsChecked(lib, b0, b1, x, y, VarX, MeanX, MeanY, n, MSE, Deviation, Pred, Residue, SEr,
                             StdtRes, RStdtRes, h, Cook, DFFITS, NormalResidue, PRESS, SemiStdtRes, WtDev, onLine,
                             withinRounding, exactly);
        return;
    }
    const auto at = [](BoundedArray<double>& a) { return Plain{&a(1)}; };
    residueStatements(b0, b1, PlainInput{&x(1)}, PlainInput{&y(1)}, VarX, MeanX, MeanY, n, MSE, at(Deviation),
                      at(Pred), at(Residue), at(SEr), at(StdtRes), at(RStdtRes), at(h), at(Cook), at(DFFITS),
                      at(PRESS), at(SemiStdtRes), at(WtDev), onLine, withinRounding, exactly);
    normalScoresBySortedPoints(lib, n, &Residue(1), &NormalResidue(1), MSE,
                               residueRoundings(withinRounding, b0, b1, x, y, n));
}

} // namespace

Variant Sumtrix::STAT_Residue(double b0, double b1, const BoundedArray<double>& x, const BoundedArray<double>& y,
                              double VarX, double MeanX, double MeanY, std::int32_t n, double& MSE,
                              BoundedArray<double>& Deviation, BoundedArray<double>& Pred,
                              BoundedArray<double>& Residue, BoundedArray<double>& SEr,
                              BoundedArray<double>& StdtRes, BoundedArray<double>& RStdtRes, BoundedArray<double>& h,
                              BoundedArray<double>& Cook, BoundedArray<double>& DFFITS,
                              BoundedArray<double>& NormalResidue, BoundedArray<double>& PRESS,
                              BoundedArray<double>& SemiStdtRes, BoundedArray<double>& WtDev)
{
    residueDiagnostics(*this, {}, false, b0, b1, x, y, VarX, MeanX, MeanY, n, MSE, Deviation, Pred, Residue, SEr,
                       StdtRes, RStdtRes, h, Cook, DFFITS, NormalResidue, PRESS, SemiStdtRes, WtDev);
    return {};
}

ResidueDiagnostics::ResidueDiagnostics(std::int32_t n)
{
    for (BoundedArray<double>* a : arrays()) {
        a->redim(0, std::max<std::int32_t>(n, 0));
        std::fill(a->begin(), a->end(), Unset);
        (*a)(0) = 0.0;
    }
}

std::array<BoundedArray<double>*, 13> ResidueDiagnostics::arrays()
{
    return {&Deviation, &Pred, &Residue, &SEr, &StdtRes, &RStdtRes, &h, &Cook, &DFFITS, &NormalResidue, &PRESS,
            &SemiStdtRes, &WtDev};
}

ResidueDiagnostics residueThroughPoints(Sumtrix& lib, const ResidueLine& line, const BoundedArray<double>& x,
                                        const BoundedArray<double>& y, std::int32_t n)
{
    const std::vector<std::int32_t> points = pointsOnLine(line.onLine, n);
    ResidueDiagnostics d(n);
    // Residues that are equal in exact arithmetic differ by the rounding
    // of their own terms, and are tied; a deleted residual whose other
    // points lie on a line has none.
    residueDiagnostics(lib, points, true, line.b0, line.b1, x, y, line.VarX, line.MeanX, line.MeanY, n, d.MSE,
                       d.Deviation, d.Pred, d.Residue, d.SEr, d.StdtRes, d.RStdtRes, d.h, d.Cook, d.DFFITS,
                       d.NormalResidue, d.PRESS, d.SemiStdtRes, d.WtDev, line.exactly);
    return d;
}

void residueFit(double b0, double b1, const BoundedArray<double>& x, const BoundedArray<double>& y, double VarX,
                double MeanX, std::int32_t n, double& MSE, BoundedArray<double>& Pred,
                BoundedArray<double>& Residue, std::span<const std::int32_t> onLine, const LeastSquaresLine* exactly)
{
    const std::vector<std::int32_t> points = pointsOnLine(onLine, n);
    double deviation = 0.0;
    if (n >= 1 && covers(x, 1, n) && covers(y, 1, n) && covers(Pred, 1, n) && covers(Residue, 1, n)) {
        residueFit(b0, b1, PlainInput{&x(1)}, PlainInput{&y(1)}, VarX, MeanX, n, MSE, Discard{&deviation},
                   Plain{&Pred(1)}, Plain{&Residue(1)}, points, exactly);
        return;
    }
    residueFit(b0, b1, CheckedInput{&x}, CheckedInput{&y}, VarX, MeanX, n, MSE, Discard{&deviation},
               Checked{&Pred}, Checked{&Residue}, points, exactly);
}

void residueBoundsChecked(Sumtrix& lib, double b0, double b1, const BoundedArray<double>& x,
                          const BoundedArray<double>& y, double VarX, double MeanX, double MeanY, std::int32_t n,
                          double& MSE, BoundedArray<double>& Deviation, BoundedArray<double>& Pred,
                          BoundedArray<double>& Residue, BoundedArray<double>& SEr, BoundedArray<double>& StdtRes,
                          BoundedArray<double>& RStdtRes, BoundedArray<double>& h, BoundedArray<double>& Cook,
                          BoundedArray<double>& DFFITS, BoundedArray<double>& NormalResidue,
                          BoundedArray<double>& PRESS, BoundedArray<double>& SemiStdtRes, BoundedArray<double>& WtDev,
                          std::span<const std::int32_t> onLine, bool withinRounding, const LeastSquaresLine* exactly)
{
    residueStatements(b0, b1, CheckedInput{&x}, CheckedInput{&y}, VarX, MeanX, MeanY, n, MSE, Checked{&Deviation}, Checked{&Pred}, Checked{&Residue}, Checked{&SEr}, Checked{&StdtRes},
                      Checked{&RStdtRes}, Checked{&h}, Checked{&Cook}, Checked{&DFFITS}, Checked{&PRESS},
                      Checked{&SemiStdtRes}, Checked{&WtDev}, onLine, withinRounding, exactly);

    // Normal scores: sort the residuals carrying the point numbers, replace
    // them by their mid-ranks, and give each point the normal quantile of
    // Blom's plotting position in residual units.
    BoundedArray<double> sorted(0, n), point(0, n);
    for (std::int32_t i = 1; i <= n; ++i) {
        sorted(i) = Residue(i);
        point(i) = static_cast<double>(i);
    }
    lib.Sort_Sort2(n, sorted, point);
    // Residues within rounding of the one before are tied with it.
    const std::vector<double> rounding = residueRoundings(withinRounding, b0, b1, x, y, n);
    const auto roundingAt = [&](std::int32_t i) {
        return rounding.empty() ? 0.0 : rounding[static_cast<std::size_t>(point(i)) - 1];
    };
    double previous = n >= 1 ? sorted(1) : 0.0;
    for (std::int32_t i = 2; i <= n; ++i) {
        const double residue = sorted(i);
        if (residue - previous <= roundingAt(i - 1) + roundingAt(i))
            sorted(i) = sorted(i - 1);
        previous = residue;
    }
    double tiedCount = 0.0;
    lib.Rank_CRank(n, sorted, tiedCount);
    const double rootMSE = std::sqrt(MSE);
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t k = static_cast<std::int32_t>(point(i));
        NormalResidue(k) = normalScore(lib, sorted(i), n, rootMSE);
    }
}

Variant Sumtrix::STAT_MReg_Statistics(const Matrix& Xh, const Matrix& b, const Matrix& VarCovb, double MSE, double n,
                                      double& Estimate, double& Variance, double& sd, double& Alpha, double& LowCI,
                                      double& HighCI, double& LowPI, double& HighPI)
{
    // Every step runs on its own: a step that fails assigns nothing and the
    // next one goes on with the values as they stand.
    Matrix XhT, estimate, left, variance;
    guardStep(XhT, [&] { return this->Matrix_TransposeMatrix(Xh); });
    guardStep(estimate, [&] { return this->Matrix_MultiplyMatrix(XhT, b); });
    guardStep(Estimate, [&] { return estimate.Element(1, 1); });
    guardStep(left, [&] { return this->Matrix_MultiplyMatrix(XhT, VarCovb); });
    guardStep(variance, [&] { return this->Matrix_MultiplyMatrix(left, Xh); });
    guardStep(Variance, [&] { return variance.Element(1, 1); });
    guardStep(sd, [&] { return checkedSqrt(Variance); });
    double df = 0.0;
    guardStep(df, [&] { return n - static_cast<double>(Xh.r); });
    // The two-sided critical value; the caller's Alpha is handed on and
    // comes back as that routine leaves it.
    double t = 0.0;
    guardStep(t, [&] { return this->STAT_TINV(Alpha, df, true, true); });
    guardStep(LowCI, [&] { return checkedSub(Estimate, checkedMul(t, sd)); });
    guardStep(HighCI, [&] { return checkedAdd(Estimate, checkedMul(t, sd)); });
    guardStep(LowPI, [&] { return checkedSub(Estimate, checkedMul(t, checkedSqrt(checkedAdd(Variance, MSE)))); });
    guardStep(HighPI, [&] { return checkedAdd(Estimate, checkedMul(t, checkedSqrt(checkedAdd(Variance, MSE)))); });
    return {};
}

} // namespace SumtrixLib
