// The difference regressions of the report: Kleijnen's (Kleijnen, 1987;
// Kleijnen et al., 1996, 1998) and Bland and Altman's (1986), each with the
// chart of its differences.
#include "core/evaluation/difference_regression_sections.hpp"

#include <cmath>
#include <numeric>

#include "SumtrixLib/Rounding.hpp"
#include "SumtrixLib/Sumtrix.hpp"
#include "core/evaluation/report_sections.hpp"
#include "core/evaluation/run_chart.hpp"

using SumtrixLib::BoundedArray;
using SumtrixLib::checkedAdd;
using SumtrixLib::checkedDiv;
using SumtrixLib::checkedMul;
using SumtrixLib::checkedSub;

namespace {

// The unweighted least-squares line Diff = a + b (f (X + Y)). Differences
// of points on an exact line, or of a constant X, lie on a line of their
// own, which follows from the points' (ZeroSpreads::differenceLine), with
// no scatter about it; sums without spread (two constant columns, points
// on a line of slope -1) have no line.
DifferenceFit fitDifferences(SumtrixLib::Sumtrix& lib, const BoundedArray<double>& abscissa, double f,
                             const BoundedArray<double>& Diff, std::int32_t n, const BoundedArray<double>& SigX,
                             const ZeroSpreads& zero)
{
    DifferenceFit fit;
    if (zero.X && zero.Y)
        return fit;
    if (zero.differencesOnALine()) {
        const LineEstimate line = zero.differenceLine(f);
        if (!std::isnan(line.a)) {
            fit.a = line.a;
            fit.b = line.b;
            fit.sa = line.siga;
            fit.sb = line.sigb;
            fit.chi2 = 0;
        }
        return fit;
    }
    libraryStep({&fit.a, &fit.b, &fit.sa, &fit.sb, &fit.chi2, &fit.q}, [&] {
        std::int32_t mwt = 0;
        lib.Reg_FitXY(abscissa, Diff, n, SigX, mwt, fit.a, fit.b, fit.sa, fit.sb, fit.chi2, fit.q);
    });
    return fit;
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
    BoundedArray<double> Diff(0, n), Sum(0, n);
    for (std::int32_t i = 1; i <= n; ++i) {
        Diff[i] = X[i] - Y[i];
        Sum[i] = X[i] + Y[i];
    }
    fit = fitDifferences(lib, Sum, 1, Diff, n, SigX, zero);
    const bool exact = zero.differencesOnALine();
    const SumtrixLib::RoundingInterval& difference = zero.differences;

    // The joint test of ß0 = 0 and ß1 = 0: the residual sum of squares of
    // the line against that of the differences themselves (the model with
    // both parameters 0). The line's residuals are taken about the means,
    // which is the same for a least-squares line and keeps offset data from
    // cancelling. Differences on an exact line leave no residual sum of
    // squares: the test is decided by whether they are all 0.
    double Fjoint = NotComputed, PF = NotComputed;
    if (allComputed({fit.a, fit.b}) && exact) {
        const TestResult decided = SumtrixLib::testWithoutSpread(1, difference.holds(0));
        Fjoint = decided.statistic;
        PF = decided.P;
    } else if (allComputed({fit.a, fit.b})) {
        const double b = fit.b;
        Fjoint = computed([&] {
            double SSD = 0, meanD = 0, meanS = 0;
            for (std::int32_t i = 1; i <= n; ++i) {
                SSD = checkedAdd(SSD, checkedMul(Diff[i], Diff[i]));
                meanD = checkedAdd(meanD, Diff[i]);
                meanS = checkedAdd(meanS, Sum[i]);
            }
            meanD /= n;
            meanS /= n;
            double SSE = 0;
            for (std::int32_t i = 1; i <= n; ++i) {
                const double e = checkedSub(checkedSub(Diff[i], meanD), checkedMul(b, checkedSub(Sum[i], meanS)));
                SSE = checkedAdd(SSE, checkedMul(e, e));
            }
            return SSE > 0 ? checkedMul((n - 2) / 2.0, checkedDiv(SSD - SSE, SSE)) : 0.0;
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
    BoundedArray<double> Diff(0, n), Avg(0, n);
    for (std::int32_t i = 1; i <= n; ++i) {
        Diff[i] = X[i] - Y[i];
        // Halved before the sum where X + Y would overflow.
        Avg[i] = std::midpoint(X[i], Y[i]);
    }
    fit = fitDifferences(lib, Avg, 0.5, Diff, n, SigX, zero);

    T.heading(QStringLiteral("BLAND AND ALTMAN'S DIFFERENCE REGRESSION (Bland and Altman, 1986)"));
    T.line(QStringLiteral("Equation: (X-Y) = ß0 + ß1×(Avg(Y and X))") + QString(24, QLatin1Char(' ')));
    estimateLines(T, lib, fit, n, 31, zero.scale);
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
