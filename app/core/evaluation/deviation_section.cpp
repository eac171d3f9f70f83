// The deviation analysis: the deviations X - Y of the model from the
// observations regressed on the model's predictions, the test of their mean
// with its confidence and prediction intervals, the bounds of the model's
// accuracy of Freese (1960) and Reynolds (1984) under three assumptions
// about its bias, the goodness-of-fit block of the deviations, and the
// interval table of every point in a results window of its own.
#include <cmath>
#include <vector>

#include "SumtrixLib/AccurateLine.hpp"
#include "SumtrixLib/Sumtrix.hpp"
#include "core/evaluation/normality_test.hpp"
#include "core/evaluation/report_sections.hpp"
#include "core/evaluation/run_together.hpp"

using SumtrixLib::BoundedArray;
using SumtrixLib::checkedAdd;
using SumtrixLib::checkedDiv;
using SumtrixLib::checkedMul;
using SumtrixLib::checkedSqrt;

namespace {

// The label column.
constexpr int LabelWidth = 33;

// A number as plain text, without blanks, to at most 15 significant
// digits: 100 - 100 x 0.05 prints "95", not its binary neighbour.
QString plainNumber(double v)
{
    return QString::number(v, 'g', 15);
}

double deviationConfidence(const EvaluationSettings& settings, double kept)
{
    // The box holds a percentage. A level strictly between 0 and 100 % is
    // taken as it stands; 0, 100 or more or a negative number gives 95 %
    // (a box that holds no number stops the run before). An empty box keeps
    // the level of an earlier run or of the residual analysis, or 95 % when
    // there is none.
    double confidence = kept;
    if (settings.deviationConfidencePercent) {
        const double percent = *settings.deviationConfidencePercent;
        confidence = percent > 0 && percent < 100 ? percent / 100 : 0.95;
    }
    if (!(confidence > 0 && confidence < 1))
        confidence = 0.95;
    return confidence;
}

// The deviations X - Y of the used rows: exact (SumtrixLib::ExactValue),
// for the figures; rounded to doubles, for the interval table; and their
// deviations from their mean, each rounded once, for the goodness-of-fit
// block, whose statistics do not depend on where the values lie: rounded
// to doubles, differences near 1e10 that spread by 0.01 would carry a
// rounding of 1e-6 into its fifth decimals. With their mean, spread and sum
// of squares. Not formed where a difference leaves the double range.
struct Deviations {
    std::vector<SumtrixLib::ExactValue> exact;
    SumtrixLib::ExactSpread spread;
    BoundedArray<double> rounded, centred;
    bool stand = false;
};

Deviations formDeviations(const EvaluationData& data)
{
    Deviations D;
    const std::int32_t n = data.N;
    D.stand = libraryStep({}, [&] {
        D.exact = SumtrixLib::exactDifferences(data.X, data.Y, n);
        D.spread = SumtrixLib::exactSpread(D.exact);
        D.rounded.redim(0, n);
        D.centred.redim(0, n);
        for (std::int32_t i = 1; i <= n; ++i) {
            const SumtrixLib::ExactValue& d = D.exact[static_cast<std::size_t>(i - 1)];
            D.rounded(i) = d.value;
            D.centred(i) = SumtrixLib::deviationFrom(d, D.spread.mean);
        }
    });
    return D;
}

// What the deviation analysis reports of the deviations, in the data's
// units times 2^scale: their line on the predictions with r² of the two and
// the residual sum of squares SSE about it, their mean and variance, and
// the sum of their squares about 0.
struct DeviationFigures {
    LineEstimate line;
    double r2 = NotComputed, SSE = NotComputed;
    double MeanDev = NotComputed, VarDev = NotComputed, SumDev2 = NotComputed;
};

DeviationFigures deviationFigures(const EvaluationContext& ctx, const Deviations& D)
{
    DeviationFigures f;
    if (!D.stand)
        return f;
    const std::int32_t n = ctx.data.N;
    // The deviations lie on a line in X exactly when the points lie on a
    // line of Y on X, the line that follows from theirs
    // (ZeroSpreads::deviationLine), and are one value when the bias is
    // constant: then the spreads are 0, not the rounding of their sums.
    // Otherwise the least-squares line of the exact deviations on X: the
    // regression's line Y = a + b X turned into X - Y = -a + (1 - b) X,
    // with the same SDs.
    const ZeroSpreads& zero = ctx.fit.spreads;
    LineEstimate& e = f.line;
    if (zero.line.exact) {
        e = zero.deviationLine();
        f.SSE = 0;
        if (!zero.X && !zero.constantBias())
            f.r2 = 1;
    } else if (!zero.X) {
        SumtrixLib::ExactValuesLine line;
        const auto fitted = [&] { line = SumtrixLib::exactValuesLine(SumtrixLib::exactValues(ctx.data.X, n), D.exact); };
        if (libraryStep({}, fitted)) {
            libraryStep({&e.a, &e.b, &e.siga, &e.sigb, &f.SSE}, [&] {
                e.a = line.intercept();
                e.b = line.slope();
                e.siga = line.interceptSd();
                e.sigb = line.slopeSd();
                f.SSE = line.SSE;
            });
            if (!zero.constantBias())
                libraryStep({&f.r2}, [&] { f.r2 = line.r2(); });
        }
    }
    f.MeanDev = D.spread.mean.value;
    f.VarDev = zero.constantBias() ? 0.0 : D.spread.S / (n - 1.0);
    f.SumDev2 = D.spread.squares;
    return f;
}

// The line of the deviations with its tests, r², MSE, and the mean
// deviation with its test and its confidence and prediction intervals at
// significance level alpha.
void writeLineAndMean(EvaluationContext& ctx, const DeviationFigures& f, double alpha, ReportText& T)
{
    SumtrixLib::Sumtrix& lib = ctx.lib;
    const std::int32_t n = ctx.data.N;
    const EvaluationData& data = ctx.data;
    const auto asRead = [&data](double v, int power = 1) { return data.asRead(v, power); };
    const LineEstimate& e = f.line;
    const int W = LabelWidth;
    T.line(QStringLiteral("Regression of: Deviation = a + b×'Model-Predicted'"));
    T.line(field(QStringLiteral("Estimate a ± SD"), W, plusMinus(F(asRead(e.a), EstimateField), F(asRead(e.siga), EstimateField))));
    T.line(field(QStringLiteral("Estimate b ± SD"), W, plusMinus(F(e.b, EstimateField), F(e.sigb, EstimateField))));
    const auto test = [&](const QString& label, double estimate, double sd) {
        if (!(sd > 0))
            return;
        const double t = ratio(estimate, sd);
        T.line(field(label, W, withP(F(t, 10, 5), FP(twoSidedP(lib, t, n - 2.0), 7, 5))));
    };
    test(QStringLiteral("H0: a = 0; T-value (P-value)"), e.a, e.siga);
    test(QStringLiteral("H0: b = 0; T-value (P-value)"), e.b, e.sigb);
    T.line(field(QStringLiteral("r²"), W, F(f.r2, 10, 5)));
    const double MSE = std::isnan(f.SSE) ? NotComputed : computed([&] { return checkedDiv(f.SSE, n - 2.0); });
    T.line(field(QStringLiteral("MSE"), W, F(asRead(MSE, 2), 10, 5)));

    // The test of a mean deviation of 0 and both intervals of the mean;
    // deviations without spread decide the test.
    const double tq = computed([&] {
        double P = 1 - alpha / 2;
        return lib.STAT_TINV(P, n - 1.0, false, false);
    });
    const double VarDev = f.VarDev;
    const double seMean = std::isnan(VarDev) ? NotComputed : computed([&] { return checkedSqrt(VarDev / n); });
    const double sePrediction =
        std::isnan(VarDev) ? NotComputed : computed([&] { return checkedSqrt(checkedAdd(VarDev, VarDev / n)); });
    const TestResult meanTest = tTest(lib, f.MeanDev, seMean, n - 1.0, ctx.fit.spreads.noBias());
    T.line(field(QStringLiteral("Mean deviation"), W,
                 F(asRead(f.MeanDev), 10, 5) + QStringLiteral(" (P = ") + FP(meanTest.P, 7, 5) + QLatin1Char(')')));
    const auto interval = [&](const QString& name, double halfWidth) {
        T.line(name + QStringLiteral(" interval (") + plainNumber(100 - 100 * alpha) + QStringLiteral("%)        : ")
               + F(asRead(f.MeanDev - halfWidth), 10, 5) + QStringLiteral(" to ") + F(asRead(f.MeanDev + halfWidth), 10, 5));
    };
    interval(QStringLiteral("Confidence"), tq * seMean);
    interval(QStringLiteral("Prediction"), tq * sePrediction);
    T.line(field(QStringLiteral("Variance deviation"), W, F(asRead(VarDev, 2), 10, 5)));
    T.line(field(QStringLiteral("S deviation"), W,
                 F(asRead(std::isnan(VarDev) ? NotComputed : computed([&] { return checkedSqrt(VarDev); })), 10, 5)));
}

// The bounds of the model's accuracy of Freese and Reynolds under three
// assumptions about its bias: sqrt(z² S / chi²(p; df)) with z² the
// chi-square quantile of 1 - alpha at one degree of freedom. Under a
// constant bias S is the sum of squares about the mean deviation, taken as
// (n - 1) VarDev from the centred variance rather than as SumDev2 - n
// MeanDev², which cancels when the bias is large against the spread.
void writeAccuracyBounds(EvaluationContext& ctx, const DeviationFigures& f, double alpha, ReportText& T)
{
    SumtrixLib::Sumtrix& lib = ctx.lib;
    const std::int32_t n = ctx.data.N;
    const EvaluationData& data = ctx.data;
    const double z2 = computed([&] { return lib.STAT_Chi2_CDF_INV(1 - alpha, 1); });
    const auto bound = [&](double S, double cdf, std::int32_t df) {
        if (!allComputed({S, z2}))
            return NotComputed;
        return computed([&] { return checkedSqrt(checkedDiv(checkedMul(z2, S), lib.STAT_Chi2_CDF_INV(cdf, df))); });
    };
    const double aboutMean =
        std::isnan(f.VarDev) ? NotComputed : computed([&] { return checkedMul(n - 1.0, f.VarDev); });
    T.line(QStringLiteral("Confidence Interval of the Distribution of the |Deviations| (Freese, 1960; Reynolds, 1984)"));
    T.rule(90);
    T.line(QStringLiteral("Assuming ") + plainNumber(100 - 100 * alpha) + QStringLiteral("% of probability"));
    const double root = std::isnan(f.SumDev2) ? NotComputed : computed([&] { return checkedSqrt(f.SumDev2); });
    T.line(field(QStringLiteral("Root of sum of deviation squared"), LabelWidth, F(data.asRead(root), 10, 5)));
    const auto bounds = [&](const QString& label, double S, double lowerCdf, double upperCdf, std::int32_t df) {
        T.line(field(label, LabelWidth,
                     F(data.asRead(bound(S, lowerCdf, df)), 10, 5) + QStringLiteral(" to ")
                         + F(data.asRead(bound(S, upperCdf, df)), 10, 5)));
    };
    bounds(QStringLiteral("Assuming no mean bias"), f.SumDev2, 1 - alpha, alpha, n);
    bounds(QStringLiteral("Assuming constant mean bias"), aboutMean, 1 - alpha, alpha, n - 1);
    bounds(QStringLiteral("Assuming proportional bias"), f.SSE, 1 - alpha / 2, alpha / 2, n - 2);
}

// The block of the report for the deviations at significance level alpha
// (a fraction), and the per-point interval table (empty when it could not
// be formed; plain ASCII).
void DeviationAnalysis(EvaluationContext& ctx, double alpha, ReportText& T, std::string& table)
{
    const Deviations D = formDeviations(ctx.data);
    const DeviationFigures f = deviationFigures(ctx, D);
    T.heading(QStringLiteral("DEVIATION ANALYSIS"));
    writeLineAndMean(ctx, f, alpha, T);
    T.line();
    writeAccuracyBounds(ctx, f, alpha, T);

    // The goodness-of-fit block of the deviations (not when they overflow:
    // there is nothing to test then), and at the same time the confidence
    // and prediction intervals of the deviation line at every point, at the
    // same level. The library writes the table's numbers: it is given the
    // line and the points times 2^scale, and prints them in the data's
    // units. Deviations on an exact line have no scatter about it.
    SumtrixLib::Sumtrix& lib = ctx.lib;
    const EvaluationData& data = ctx.data;
    const ZeroSpreads& zero = ctx.fit.spreads;
    QString goodnessOfFit;
    bool tableStands = false;
    runTogether({[&] {
                     if (D.stand)
                         goodnessOfFit =
                             NormalityTest(lib, D.centred, data.N, 2, false, !zero.constantBias(), data.scale);
                 },
                 [&] {
                     if (allComputed({f.line.a, f.line.b})) {
                         double Prob = 1 - alpha;
                         tableStands = step([&] {
                             lib.STAT_CPI(f.line.a, f.line.b, data.N, data.X, D.rounded, Prob, table,
                                          {.scale = data.scale, .onTheLine = zero.line.exact});
                         });
                     }
                 }});
    T.newLine();
    T.append(goodnessOfFit);
    if (!tableStands)
        table.clear();
}

} // namespace

void writeDeviationSection(EvaluationContext& ctx)
{
    AcceptanceLimits& limits = ctx.limits;
    limits.DeviationConfidence = deviationConfidence(ctx.settings, limits.DeviationConfidence);
    const double alpha = 1 - limits.DeviationConfidence;

    ReportText T(ctx.settings.comments);
    std::string table;
    DeviationAnalysis(ctx, alpha, T, table);
    ctx.report.append(T);
    if (table.empty())
        return;
    ReportText window;
    window.utf8().reserve(3 * ctx.reportHeader.size() + 128 + static_cast<qsizetype>(table.size()));
    window.append(ctx.reportHeader);
    window.underlined(QStringLiteral("Deviation Analysis - Confidence and Prediction Interval"), QLatin1Char('='));
    window.newLine();
    window.utf8().append(table.data(), static_cast<qsizetype>(table.size()));
    table = std::string();
    ctx.request(RunRequests::ShowSideWindow{ctx.windowCaption(QStringLiteral("Deviation Analyses - ")), QString(),
                                            window.utf8()});
}
