// The difference regressions of the report: Kleijnen's (Kleijnen, 1987;
// Kleijnen et al., 1996, 1998) and Bland and Altman's (1986), each with the
// chart of its differences.
#include "core/evaluation/difference_regression_sections.hpp"

#include <cmath>
#include <numeric>
#include <optional>

#include "SumtrixLib/AccurateLine.hpp"
#include "SumtrixLib/Rounding.hpp"
#include "SumtrixLib/Sumtrix.hpp"
#include "core/evaluation/report_sections.hpp"
#include "core/evaluation/run_chart.hpp"

using SumtrixLib::BoundedArray;
using SumtrixLib::checkedAdd;
using SumtrixLib::checkedDiv;
using SumtrixLib::checkedMul;

namespace {

// The unweighted least-squares line of the differences X - Y on the sums
// X + Y, both formed exactly (SumtrixLib::ExactValue): rounded to doubles
// they would lose the digits below the larger value's last place, which an
// intercept far from the data multiplies. None where it cannot be formed
// (the sums do not spread).
std::optional<SumtrixLib::ExactValuesLine> differencesOnSums(const BoundedArray<double>& X, const BoundedArray<double>& Y,
                                                             std::int32_t n)
{
    SumtrixLib::ExactValuesLine line;
    if (!libraryStep({}, [&] {
            line = SumtrixLib::exactValuesLine(SumtrixLib::exactSums(X, Y, n), SumtrixLib::exactDifferences(X, Y, n));
        }))
        return std::nullopt;
    return line;
}

// The line Diff = a + b (f (X + Y)) (f = 1: the sums, f = 1/2: the
// averages): that of the differences on the sums (`line`) with its slope
// and the slope's SD over f. Differences of points on an exact line, or of
// a constant X, lie on a line of their own, which follows from the points'
// (ZeroSpreads::differenceLine), with no scatter about it; sums without
// spread (two constant columns, points on a line of slope -1) have no line.
DifferenceFit fitDifferences(const std::optional<SumtrixLib::ExactValuesLine>& line, double f, const ZeroSpreads& zero)
{
    DifferenceFit fit;
    if (zero.X && zero.Y)
        return fit;
    if (zero.differencesOnALine()) {
        const LineEstimate exact = zero.differenceLine(f);
        if (!std::isnan(exact.a)) {
            fit.a = exact.a;
            fit.b = exact.b;
            fit.sa = exact.siga;
            fit.sb = exact.sigb;
            fit.chi2 = 0;
        }
        return fit;
    }
    if (line)
        libraryStep({&fit.a, &fit.b, &fit.sa, &fit.sb, &fit.chi2, &fit.q}, [&] {
            fit.a = line->intercept();
            fit.b = checkedDiv(line->slope(), f);
            fit.sa = line->interceptSd();
            fit.sb = checkedDiv(line->slopeSd(), f);
            fit.chi2 = line->SSE;
            fit.q = 1;
        });
    return fit;
}

// Whether the differences need their fitted line (they are not on a line
// the points decide).
bool fitsItsLine(const ZeroSpreads& zero)
{
    return !(zero.X && zero.Y) && !zero.differencesOnALine();
}

// The estimates and their t tests, labels padded to `labelWidth`. A test
// whose standard deviation is 0 (or not computed) is left out. The
// intercept is in the data's units: the points are the values as read
// times 2^scale.
void estimateLines(ReportText& T, SumtrixLib::Sumtrix& lib, const DifferenceFit& fit, std::int32_t n, int labelWidth,
                   const SumtrixLib::PowerOfTwoScale& scale)
{
    T.line(field(QStringLiteral("Estimate ß0 ± SD"), labelWidth,
                 plusMinus(F(scale.asRead(fit.a), EstimateField), F(scale.asRead(fit.sa), EstimateField))));
    T.line(field(QStringLiteral("Estimate ß1 ± SD"), labelWidth, plusMinus(F(fit.b, EstimateField), F(fit.sb, EstimateField))));
    const double df = n - 2;
    if (fit.sa > 0) {
        const double t = ratio(fit.a, fit.sa);
        T.line(field(QStringLiteral("H0: ß0 = 0, T-value (P-value)"), labelWidth,
                     withP(F(t, 10, 5), FP(twoSidedP(lib, t, df), 7, 5))));
    }
    if (fit.sb > 0) {
        const double t = ratio(fit.b, fit.sb);
        T.line(field(QStringLiteral("H0: ß1 = 0, T-value (P-value)"), labelWidth,
                     withP(F(t, 10, 5), FP(twoSidedP(lib, t, df), 7, 5))));
    }
}

} // namespace

XYPlot Kleijnen_Analysis(SumtrixLib::Sumtrix& lib, const BoundedArray<double>& X, const BoundedArray<double>& Y,
                         std::int32_t n, const BoundedArray<double>& SigX, DifferenceFit& fit, double r,
                         double corrprobt, ReportText& T, const QString& mainCaption, const ZeroSpreads& zero)
{
    const std::optional<SumtrixLib::ExactValuesLine> line =
        fitsItsLine(zero) ? differencesOnSums(X, Y, n) : std::nullopt;
    fit = fitDifferences(line, 1, zero);
    const bool exact = zero.differencesOnALine();
    const SumtrixLib::RoundingInterval& difference = zero.differences;

    // The joint test of ß0 = 0 and ß1 = 0: the residual sum of squares SSE
    // of the line against that of the differences themselves (the model
    // with both parameters 0), sum D² = SSE + n mean(D)² + b Sds, so that
    // F = (n - 2) / 2 (n mean(D)² + b Sds) / SSE, which does not cancel.
    // Differences on an exact line leave no residual sum of squares: the
    // test is decided by whether they are all 0.
    double Fjoint = NotComputed, PF = NotComputed;
    if (allComputed({fit.a, fit.b}) && exact) {
        const TestResult decided = SumtrixLib::testWithoutSpread(1, difference.holds(0));
        Fjoint = decided.statistic;
        PF = decided.P;
    } else if (allComputed({fit.a, fit.b}) && line) {
        Fjoint = computed([&] {
            const double meanD = line->my.value + line->my.rest;
            const double explained = checkedAdd(checkedMul(n, checkedMul(meanD, meanD)), checkedMul(line->b, line->Sxy));
            return line->SSE > 0 ? checkedMul((n - 2) / 2.0, checkedDiv(explained, line->SSE)) : 0.0;
        });
    }
    if (allComputed({Fjoint}) && !exact)
        PF = computed([&] { return lib.STAT_PROBF(Fjoint, 2, n - 2); });

    const int labelWidth = 39;
    T.heading(QStringLiteral("KLEIJNEN'S DIFFERENCE REGRESSION (Kleijnen, 1987; Kleijnen et al., 1996, 1998)"));
    T.line(QStringLiteral("Equation: (X-Y) = ß0 + ß1×(Y+X)") + QString(24, QLatin1Char(' ')));
    estimateLines(T, lib, fit, n, labelWidth, zero.scale);
    T.line(field(QStringLiteral("H0: ß0 = 0 & ß1 = 0, F-value (P-value)"), labelWidth,
                 withP(F(Fjoint, 10, 5), FP(PF, 7, 5))));

    // The stringent assumptions: equal means, equal variances, a positive
    // correlation. Differences, or a column, without spread decide their
    // test (SumtrixLib::testWithoutSpread).
    double t = NotComputed, Pmean = NotComputed, f = NotComputed, Pvar = NotComputed;
    if (!difference.empty())
        Pmean = SumtrixLib::testWithoutSpread(difference.low, difference.holds(0)).P;
    else
        libraryStep({&t, &Pmean}, [&] { lib.STAT_TTESTDiffPaired(Y, n, X, n, t, Pmean); });
    if (zero.X || zero.Y)
        Pvar = SumtrixLib::testWithoutSpread(1, zero.X && zero.Y).P;
    else
        libraryStep({&f, &Pvar}, [&] { lib.STAT_FTEST(Y, n, X, n, f, Pvar); });
    // Without its tests there is no verdict.
    if (allComputed({r, corrprobt, Pmean, Pvar})) {
        if (r >= 0 && Pmean >= 0.05 && Pvar >= 0.05) {
            if (allComputed({PF}))
                T.comment(PF >= 0.05
                              ? QStringLiteral("Fail to reject H0 and conclude the model meets the stringent validation requirement")
                              : QStringLiteral("Reject H0 and conclude the model does not meet the stringent validation requirement"));
        } else {
            if (Pmean < 0.05)
                T.line(QStringLiteral("!! Stringent assumption of identical mean failed !!"));
            if (Pvar < 0.05)
                T.line(QStringLiteral("!! Stringent assumption of identical variance failed !!"));
            if (!(r >= 0 && corrprobt <= 0.05))
                T.line(QStringLiteral("!! Stringent assumption of positive correlation failed !!"));
        }
    }
    // The chart in the data's units. Two values near 1.7e308 have a sum
    // beyond the double range there: the chart then shows every row at
    // half its sum, as the averages of Bland and Altman's chart are, and
    // says so on its axis.
    BoundedArray<double> Diff(0, n), Sum(0, n);
    for (std::int32_t i = 1; i <= n; ++i) {
        Diff[i] = X[i] - Y[i];
        Sum[i] = X[i] + Y[i];
    }
    bool halved = false;
    for (std::int32_t i = 1; i <= n && !halved; ++i)
        halved = std::isfinite(Sum[i]) && !std::isfinite(zero.scale.asRead(Sum[i]));
    if (halved)
        for (std::int32_t i = 1; i <= n; ++i)
            Sum[i] = std::ldexp(Sum[i], -1);
    return runPointsChart(RowsAsRead(Sum, zero.scale), RowsAsRead(Diff, zero.scale), n, QStringLiteral("Kleijnen Analysis"),
                          halved ? QStringLiteral("Summation / 2") : QStringLiteral("Summation"), QStringLiteral("Difference"),
                          mainCaption);
}

XYPlot Bland_Altman_Analysis(SumtrixLib::Sumtrix& lib, const BoundedArray<double>& X, const BoundedArray<double>& Y,
                             std::int32_t n, const BoundedArray<double>& SigX, DifferenceFit& fit, ReportText& T,
                             const QString& mainCaption, const ZeroSpreads& zero)
{
    fit = fitDifferences(fitsItsLine(zero) ? differencesOnSums(X, Y, n) : std::nullopt, 0.5, zero);

    T.heading(QStringLiteral("BLAND AND ALTMAN'S DIFFERENCE REGRESSION (Bland and Altman, 1986)"));
    T.line(QStringLiteral("Equation: (X-Y) = ß0 + ß1×(Avg(Y and X))") + QString(24, QLatin1Char(' ')));
    estimateLines(T, lib, fit, n, 31, zero.scale);
    BoundedArray<double> Diff(0, n), Avg(0, n);
    for (std::int32_t i = 1; i <= n; ++i) {
        Diff[i] = X[i] - Y[i];
        // Halved before the sum where X + Y would overflow.
        Avg[i] = std::midpoint(X[i], Y[i]);
    }
    return runPointsChart(RowsAsRead(Avg, zero.scale), RowsAsRead(Diff, zero.scale), n, QStringLiteral("Bland and Altman Analysis"), QStringLiteral("Average"),
                          QStringLiteral("Difference"), mainCaption);
}

void writeKleijnenSection(EvaluationContext& ctx)
{
    const EvaluationData& d = ctx.data;
    DifferenceFit fit;
    ctx.request(RunRequests::Chart{
        Kleijnen_Analysis(ctx.lib, d.X, d.Y, d.N, d.SDX, fit, ctx.fit.r, ctx.fit.ProbT, ctx.report, ctx.mainCaption,
                          ctx.fit.spreads)});
}

void writeBlandAltmanSection(EvaluationContext& ctx)
{
    const EvaluationData& d = ctx.data;
    DifferenceFit fit;
    ctx.request(
        RunRequests::Chart{Bland_Altman_Analysis(ctx.lib, d.X, d.Y, d.N, d.SDX, fit, ctx.report, ctx.mainCaption, ctx.fit.spreads)});
}
