// The regression step of the run and the first three sections of the
// report: the fit by the chosen method with the values every later section
// reads, the regression section, the parameter tests and the ordinary and
// symmetrical least-squares lines.
#include <algorithm>
#include <cmath>
#include <optional>

#include "SumtrixLib/Sumtrix.hpp"
#include "core/evaluation/report_sections.hpp"

using SumtrixLib::BoundedArray;
using SumtrixLib::LineWithinRounding;

namespace {

// The run's array of six lines from the library's (1..6).
void copyLines(std::array<double, 7>& to, const BoundedArray<double>& from, bool stands)
{
    for (int i = 1; i <= 6; ++i)
        to[static_cast<std::size_t>(i)] = stands ? from(i) : NotComputed;
}

} // namespace

namespace {

// The line by `method`; the points the median line passes through go to
// `through`. Values the chosen method does not compute at all stay
// NotComputed and print "n/a" rather than a 0 that reads as a result:
// siga, sigb and Q of the least-absolute-deviation line, Q of the
// unweighted least-squares line, abdev of the others, the six lines outside
// least squares.
void fitByMethod(SumtrixLib::Sumtrix& lib, const EvaluationData& data, RegressionMethod method,
                 const ZeroSpreads& zero, RegressionFit& res, std::vector<std::int32_t>& through)
{
    const std::int32_t n = data.N;
    const BoundedArray<double>& X = data.X;
    const BoundedArray<double>& Y = data.Y;
    const BoundedArray<double>& SDX = data.SDX;
    const BoundedArray<double>& SDY = data.SDY;
    switch (method) {
    case RegressionMethod::LeastSquares: {
        // Predictions without spread have no line of Y on X (Sxx is 0).
        // The line is the one the judgement of the points formed (zero.line),
        // where it formed it of these points.
        if (zero.X)
            res.a = res.b = res.siga = res.sigb = res.chi2 = NotComputed;
        else
            libraryStep({&res.a, &res.b, &res.siga, &res.sigb, &res.chi2, &res.Q}, [&] {
                if (zero.line.leastSquares) {
                    SumtrixLib::fitXYOnLine(lib, *zero.line.leastSquares, X, Y, n, res.a, res.b, res.siga, res.sigb,
                                            res.chi2, res.Q);
                    return;
                }
                std::int32_t mwt = 0;
                lib.Reg_FitXY(X, Y, n, SDX, mwt, res.a, res.b, res.siga, res.sigb, res.chi2, res.Q);
            });
        // Without measurement errors there is nothing to judge chi² against:
        // the unweighted fit sets Q to 1 by convention, which would read as a
        // believable fit, so Q stays not computed.
        res.Q = NotComputed;
        // The intercepts' variances are added onto what the array holds.
        // The six lines need X and Y to spread (Sxy is 0 otherwise).
        BoundedArray<double> ic(0, 6), sl(0, 6), sic(0, 6), ssl(0, 6);
        for (int i = 1; i <= 6; ++i)
            ic(i) = sl(i) = ssl(i) = NotComputed;
        const bool stands = !zero.X && !zero.Y && libraryStep({}, [&] { lib.Reg_Slopes(X, Y, n, ic, sl, sic, ssl); });
        for (int i = 1; i <= 6; ++i)
            if (std::isnan(ic(i)))
                sic(i) = NotComputed;
        copyLines(res.intercept, ic, stands);
        copyLines(res.slope, sl, stands);
        copyLines(res.sigintercept, sic, stands);
        copyLines(res.sigslope, ssl, stands);
        break;
    }
    case RegressionMethod::WeightedLeastSquares: {
        // The fit weighs a point by 1 / (b² SDX² + SDY²) and gives one whose
        // sum is below 1e-30 the weight 1e30, as if it had no error: SDs
        // below about 1e-15 would all count as none (a chi² of 0, every test
        // P = 1). SDs below 2^-40 (some 1e-12) are brought to [1, 2) by a
        // power of two (exact), as far as the values times it keep squares
        // and sums of squares inside the double range (up to 2^500); the
        // intercept and its SD come back by the inverse power (but for the
        // fit's mark of an SD it could not bracket, 1e30), the slope and the
        // chi² have no units.
        const SumtrixLib::PowerOfTwoScale sd{std::min(
            SumtrixLib::powerOfTwoInto(SumtrixLib::largestMagnitude({&SDX, &SDY}, n), -40, SumtrixLib::SumRangeHigh),
            SumtrixLib::powerOfTwoHeadroom(SumtrixLib::largestMagnitude({&X, &Y}, n), 500))};
        const auto times = [&sd](BoundedArray<double> a) {
            sd.apply(a);
            return a;
        };
        libraryStep({&res.a, &res.b, &res.siga, &res.sigb, &res.chi2, &res.Q}, [&] {
            if (sd.none()) {
                lib.Reg_FitRandomXY(X, Y, SDX, SDY, res.a, res.b, res.siga, res.sigb, res.chi2, res.Q, 1E-30);
                return;
            }
            lib.Reg_FitRandomXY(times(X), times(Y), times(SDX), times(SDY), res.a, res.b, res.siga, res.sigb,
                                res.chi2, res.Q, 1E-30);
            constexpr double NotBracketed = 1E30;
            res.a = sd.asRead(res.a);
            if (res.siga != NotBracketed)
                res.siga = sd.asRead(res.siga);
        });
        break;
    }
    case RegressionMethod::LeastAbsoluteDeviation:
        // Reg_MedFit, naming the rows the line passes through.
        if (!libraryStep({&res.a, &res.b, &res.abdev, &res.chi2}, [&] {
                SumtrixLib::medianFitThroughPoints(lib, X, Y, n, res.a, res.b, res.abdev, res.chi2, through);
            }))
            through.clear();
        break;
    case RegressionMethod::None:
        break;
    }
}

// Points on an exact line are fitted by that line, whatever the method: the
// line their decimals define (ZeroSpreads::exactLine), with no scatter about
// it, and so are the six lines, which coincide with it. The least-squares
// line's standard deviations are those the line's rounding leaves (0 where
// the points fix it); the weighted fit's come from the SDs of the points,
// and stay.
void fitExactLine(const ZeroSpreads& zero, RegressionMethod method, RegressionFit& res)
{
    if (!zero.line.exact)
        return;
    const LineEstimate line = zero.exactLine();
    if (!std::isnan(res.a))
        res.a = line.a;
    if (!std::isnan(res.b))
        res.b = line.b;
    zeroWhereComputed({&res.chi2});
    if (method != RegressionMethod::LeastSquares)
        return;
    for (const auto& [v, exact] : {std::pair{&res.siga, line.siga}, std::pair{&res.sigb, line.sigb}})
        if (!std::isnan(*v))
            *v = exact;
    for (std::size_t i = 1; i <= 6; ++i)
        for (const auto& [v, exact] : {std::pair{&res.intercept[i], line.a}, std::pair{&res.slope[i], line.b},
                                       std::pair{&res.sigintercept[i], line.siga}, std::pair{&res.sigslope[i], line.sigb}})
            if (!std::isnan(*v))
                *v = exact;
}

// The model measures, the MSEP and its decomposition, with the zeros of
// degenerate data.
void computeMeasures(SumtrixLib::Sumtrix& lib, const EvaluationData& data, const SharedMoments& m,
                     const ZeroSpreads& zero, RegressionFit& res)
{
    BoundedArray<double> comp(0, 5);
    for (int i = 1; i <= 5; ++i)
        comp(i) = NotComputed;
    for (double* v : {&res.r2, &res.mb, &res.MAE, &res.pMAE, &res.MSEP, &res.VarMSEP, &res.MEF, &res.MxE, &res.CD})
        *v = NotComputed;
    const bool measuresStand = allComputed({m.MeanX, m.MeanY})
                               && libraryStep({&res.r2, &res.mb, &res.MAE, &res.pMAE, &res.MSEP, &res.VarMSEP,
                                               &res.MEF, &res.MxE, &res.CD},
                                              [&] {
                                                  lib.STAT_ModelMeasures(data.X, data.Y, 0, m.MeanX, m.MeanY, res.r2,
                                                                         res.mb, res.MAE, res.pMAE, res.MSEP,
                                                                         res.VarMSEP, comp, res.MEF, res.MxE, res.CD);
                                              });
    for (int i = 1; i <= 5; ++i)
        res.MSEPComp[static_cast<std::size_t>(i)] = measuresStand ? comp(i) : NotComputed;
    // The squared bias (MeanX - MeanY)^2 as the square of the mean of the
    // differences: the difference of two means far from zero (data near
    // 1e9) loses most of its digits.
    if (measuresStand && !std::isnan(res.mb))
        res.MSEPComp[1] = res.mb * res.mb;
    // MEF divides by the spread of Y; CD is that spread over the spread of
    // X about the mean of Y: 0, or 0 / 0 when X is that same constant.
    // The decomposition's last three terms need the correlation, which a
    // column without spread does not have.
    if (zero.Y) {
        res.MEF = NotComputed;
        if (!std::isnan(res.CD))
            res.CD = zero.noBias() ? NotComputed : 0;
    }
    if (zero.X || zero.Y)
        for (std::size_t i = 3; i <= 5; ++i)
            res.MSEPComp[i] = NotComputed;
    // Points on an exact line that is not flat correlate perfectly: Sy is
    // |b| Sx and r the sign of b. (1 - r²) Sy² is 0, and so is 2 Sx Sy
    // (1 - r) on a rising line; on a line of slope 1 (Y = X + c) (Sx - Sy)²
    // and (Sx - r Sy)² are 0 too, and on one of slope -1 (Sx - Sy)². As
    // computed they are the rounding of the sums, which the size of data far
    // from 1 turns into any number (262144 at 1e18, "n/a" at 1e298).
    if (zero.perfectCorrelation()) {
        const bool rising = zero.line.exactSlope > 0;
        const bool slopeOne = zero.line.allowsSlope(1), slopeMinusOne = zero.line.allowsSlope(-1);
        for (const auto& [k, isZero] : {std::pair{std::size_t{2}, slopeOne || slopeMinusOne}, std::pair{std::size_t{3}, rising},
                                        std::pair{std::size_t{4}, slopeOne}, std::pair{std::size_t{5}, true}})
            if (isZero)
                zeroWhereComputed({&res.MSEPComp[k]});
    }
    // X = Y within rounding: no error of prediction at all. A constant bias
    // X - Y = c within rounding: every squared error is c², and they do not
    // spread.
    if (zero.noBias())
        zeroWhereComputed({&res.MSEP});
    if (zero.constantBias())
        zeroWhereComputed({&res.VarMSEP});
}

} // namespace

// Each library call writes its results through libraryStep: what a call
// could not compute prints "n/a".
//
// Spreads that are zero within rounding (ZeroSpreads) are zero: what the
// library computes from their sums of squares is replaced by what exact
// arithmetic gives, so that constant data and data on an exact line give
// the values that whole numbers give, whose sums come out exact.
RegressionStep computeRegression(SumtrixLib::Sumtrix& lib, const EvaluationData& data, RegressionMethod method)
{
    RegressionStep step;
    RegressionFit& res = step.fit;
    SharedMoments& m = step.moments;
    res.abdev = res.siga = res.sigb = res.Q = NotComputed;
    for (auto* lines : {&res.intercept, &res.slope, &res.sigintercept, &res.sigslope})
        lines->fill(NotComputed);
    const std::int32_t n = data.N;
    const BoundedArray<double>& X = data.X;
    const BoundedArray<double>& Y = data.Y;
    res.spreads = zeroSpreads(data);
    const ZeroSpreads& zero = res.spreads;
    std::vector<std::int32_t> through;
    fitByMethod(lib, data, method, zero, res, through);
    fitExactLine(zero, method, res);

    // The covariance is added onto what CoVarXY holds.
    m.CoVarXY = 0;
    if (!libraryStep({&m.MeanX, &m.MeanY, &m.VarX, &m.VarY, &m.MeanXY, &m.VarXY}, [&] {
            std::int32_t nn = n;
            lib.STAT_MeanVarCoVar(X, Y, nn, m.MeanX, m.MeanY, m.VarX, m.VarY, m.MeanXY, m.VarXY, m.CoVarXY);
        }))
        m.CoVarXY = NotComputed;
    for (const auto& [zeroSpread, v] : {std::pair{zero.X, &m.VarX}, std::pair{zero.Y, &m.VarY},
                                        std::pair{zero.constantBias(), &m.VarXY},
                                        std::pair{zero.X || zero.Y, &m.CoVarXY}})
        if (zeroSpread)
            zeroWhereComputed({v});

    // The residues and MSE now; the diagnostics of every row when a
    // section reads them (rows()). Points on an exact line lie on the
    // fitted line, whatever the method: their residues are 0, as those of
    // the median line's points are.
    if (zero.line.exact) {
        through.resize(static_cast<std::size_t>(n));
        for (std::int32_t i = 1; i <= n; ++i)
            through[static_cast<std::size_t>(i - 1)] = i;
    }
    BoundedArray<double> Pred(0, n), Residue(0, n);
    res.MSE = NotComputed;
    res.residualLine = {res.a, res.b, m.VarX, m.MeanX, m.MeanY, false, std::move(through), std::nullopt};
    ResidualLine& line = res.residualLine;
    if (method == RegressionMethod::LeastSquares && !zero.line.exact && allComputed({res.a, res.b}))
        ::step([&] {
            line.exactly = zero.line.leastSquares ? *zero.line.leastSquares : SumtrixLib::leastSquaresLine(X, Y, 1, n);
        });
    line.stands = allComputed({res.a, res.b, m.VarX, m.MeanX, m.MeanY}) && libraryStep({&res.MSE}, [&] {
                      SumtrixLib::residueFit(res.a, res.b, X, Y, m.VarX, m.MeanX, n, res.MSE, Pred, Residue,
                                             line.through, line.exactLine());
                  });
    // The least-squares line passes through the means, and its chi² is the
    // sum of squares of the residuals about them: the residues of a + b X
    // carry the rounding of the intercept as a double instead (half a unit
    // of its last place, 0.008 for a steep line at 1e14), which adds n
    // times its square to their sum.
    if (method == RegressionMethod::LeastSquares && line.stands && !std::isnan(res.chi2) && n > 2)
        res.MSE = res.chi2 / (n - 2.0);

    // The resistant r² divides by the median deviation of Y from its mean.
    res.ResistantR2 = res.AdjResistantR2 = NotComputed;
    if (line.stands && allComputed({m.MeanY}) && !zero.Y)
        libraryStep({&res.ResistantR2, &res.AdjResistantR2}, [&] {
            lib.STAT_ResistantR2(n, Y, m.MeanY, Pred, res.ResistantR2, res.AdjResistantR2);
        });
    computeMeasures(lib, data, m, zero, res);
    // Pearson's r² replaces that of the model measures where it is computed.
    // A column without spread has no correlation; points on an exact line
    // that is not flat have |r| = 1, and the test of r = 0 is decided.
    double z = 0;   // Fisher's z of r: no section reads it
    if (zero.X || zero.Y) {
        for (double* v : {&res.r, &res.t, &res.ProbT, &res.r2, &res.Adjr2})
            *v = NotComputed;
    } else if (zero.perfectCorrelation()) {
        res.r = std::copysign(1.0, zero.line.exactSlope);
        res.r2 = res.Adjr2 = 1;
        const TestResult test = SumtrixLib::testWithoutSpread(res.r, false);
        res.t = test.statistic;
        res.ProbT = test.P;
    } else if (!libraryStep({&res.r, &res.t, &res.ProbT, &res.Adjr2}, [&] {
                   lib.Rank_Pearson(X, Y, n, res.r, res.t, res.ProbT, res.r2, res.Adjr2, z);
               })) {
        res.r2 = NotComputed;
    }
    return step;
}

const SumtrixLib::ResidueDiagnostics& EvaluationContext::rows() const
{
    if (m_residualRows)
        return *m_residualRows;
    const int n = data.N;
    const ResidualLine& line = fit.residualLine;
    // Rows whose call did not stand are all NotComputed (the record's NaN).
    // One set of rows at a time: a million rows hold some 100 MB.
    std::optional<SumtrixLib::ResidueDiagnostics> computedRows;
    double MSE = NotComputed;
    const bool stands = line.stands && libraryStep({&MSE}, [&] {
        computedRows = SumtrixLib::residueThroughPoints(
            lib, {line.a, line.b, line.VarX, line.MeanX, line.MeanY, line.through, line.exactLine()}, data.X, data.Y,
            n);
        MSE = computedRows->MSE;
    });
    if (!stands)
        computedRows.reset();
    SumtrixLib::ResidueDiagnostics out = stands ? std::move(*computedRows) : SumtrixLib::ResidueDiagnostics(n);
    // With three points the residual of a point left out has n - 3 = 0
    // degrees of freedom: the deleted studentized residual and DFFITS do
    // not exist (the library writes 0).
    if (n == 3)
        for (SumtrixLib::BoundedArray<double>* a : {&out.RStdtRes, &out.DFFITS})
            std::fill(a->begin() + 1, a->end(), NotComputed);
    // The weighed deviance (Y - mean Y)(X - mean X)(X - Y) / (mean X mean Y)
    // is 0 in every row when a column is one value, not what the rounding
    // of its mean leaves (thousands for values near 1e20).
    if (fit.spreads.X || fit.spreads.Y)
        for (auto v = out.WtDev.begin() + 1; v < out.WtDev.end(); ++v)
            if (std::isfinite(*v))
                *v = 0;
    m_residualRows = std::move(out);
    return *m_residualRows;
}

void writeRegressionSection(EvaluationContext& ctx)
{
    ReportText& report = ctx.report;
    const RegressionFit& res = ctx.fit;
    const int N = ctx.data.N;
    // The intercept, its SD and the scatter about the line are in the
    // data's units; chi² too, but for the weighted fit, whose residues are
    // divided by their SDs.
    const auto asRead = [&ctx](double v, int power = 1) { return ctx.data.asRead(v, power); };
    const double chi2 = ctx.method == RegressionMethod::WeightedLeastSquares ? res.chi2 : asRead(res.chi2, 2);
    report.firstHeading(QStringLiteral("REGRESSION ANALYSIS: Y = a + b×X (Neter et al., 1996)"));
    report.comment(QStringLiteral(".Pearson's r is a parametric coefficient of correlation that measures the association of two continuous"));
    report.comment(QStringLiteral(" random variables"));
    report.comment(QStringLiteral(".Goodness-of-fit is believable if Q(Chi²) > 0.1"));
    if (ctx.method != RegressionMethod::LeastAbsoluteDeviation) {
        const int L = 16;   // labels of the left column
        const int R = 20;   // labels of the right column
        const double rootMse =
            std::isnan(res.MSE) ? NotComputed : asRead(computed([&] { return SumtrixLib::checkedSqrt(res.MSE); }));
        report.line(field(QStringLiteral("Estimate a ± SD"), L, plusMinus(F(asRead(res.a), EstimateField), F(asRead(res.siga), EstimateField))));
        report.line(field(QStringLiteral("Estimate b ± SD"), L, plusMinus(F(res.b, EstimateField), F(res.sigb, EstimateField))));
        report.columns(field(QStringLiteral("MSE"), L, F(asRead(res.MSE, 2), 10, 5)), field(QStringLiteral("Root MSE"), R, F(rootMse, 10, 5)));
        report.columns(field(QStringLiteral("N"), L, F(N, 10, 0)), field(QStringLiteral("r"), R, F(res.r, 10, 5)));
        report.columns(field(QStringLiteral("r²"), L, F(res.r2, 10, 5)), field(QStringLiteral("Adj. r²"), R, F(res.Adjr2, 10, 5)));
        report.columns(field(QStringLiteral("Resistant r²"), L, F(res.ResistantR2, 10, 5)),
                       field(QStringLiteral("Adj. Resistant r²"), R, F(res.AdjResistantR2, 10, 5)));
        report.columns(field(QStringLiteral("Chi²"), L, F(chi2, 10, 5)), field(QStringLiteral("Q(Chi²)"), R, FP(res.Q, 10, 5)));
    } else {
        const int L = 19;
        const int R = 20;
        // A chi² beyond the double range (data near 1e300 in the data's
        // units squared) leaves no upper tail.
        const double q = std::isnan(chi2)   ? NotComputed
                         : std::isinf(chi2) ? 0.0
                                            : computed([&] {
                                                  return ctx.lib.Gamma_gammq(static_cast<double>(N - 2) / 2.0, chi2 / 2.0);
                                              });
        report.line(field(QStringLiteral("Estimate a"), L, F(asRead(res.a), EstimateField)));
        report.line(field(QStringLiteral("Estimate b"), L, F(res.b, EstimateField)));
        report.line(field(QStringLiteral("Absolute Deviation"), L, F(asRead(res.abdev), 10, 5)));
        report.columns(field(QStringLiteral("N"), L, F(N, 10, 0)), QString());
        report.columns(field(QStringLiteral("Resistant r²"), L, F(res.ResistantR2, 10, 5)),
                       field(QStringLiteral("Adj. Resistant r²"), R, F(res.AdjResistantR2, 10, 5)));
        report.columns(field(QStringLiteral("Chi²"), L, F(chi2, 10, 5)), field(QStringLiteral("Q(Chi²)"), R, FP(q, 10, 5)));
    }
}

namespace {

// "H0: ...            T-value (P-value): " and the like: the hypothesis in
// a column of 21 characters, then the statistic's name.
QString hypothesis(const QString& h0, const QString& statistic)
{
    return padded(h0, 21) + statistic + QStringLiteral(" (P-value)");
}

} // namespace

void writeParameterTestsSection(EvaluationContext& ctx)
{
    ReportText& report = ctx.report;
    const RegressionFit& res = ctx.fit;
    const SharedMoments& m = ctx.moments();
    const EvaluationData& data = ctx.data;
    double FDB = NotComputed, PFDB = NotComputed, FM = NotComputed, PFM = NotComputed;
    const LineWithinRounding& line = res.spreads.line;
    if (allComputed({res.a, res.b}) && line.exact) {
        // No scatter about the line: the data decide whether it is Y = X.
        const TestResult joint = SumtrixLib::testWithoutSpread(1, line.allowsSlope(1) && line.allowsIntercept(0));
        FDB = FM = joint.statistic;
        PFDB = PFM = joint.P;
    } else if (allComputed({res.a, res.b, m.MeanX, m.MeanY})) {
        libraryStep({&FDB, &PFDB, &FM, &PFM}, [&] {
            ctx.lib.STAT_SimulFTest(data.X, data.Y, data.N, res.a, res.b, m.MeanX, m.MeanY, FDB, PFDB, FM, PFM);
        });
    }
    const QString t = QStringLiteral("T-value");
    const QString f = QStringLiteral("F-value");
    report.heading(QStringLiteral("PARAMETER PROBABILITIES (Neter et al., 1996)"));
    report.line(field(hypothesis(QStringLiteral("H0: r = 0"), t), 0, withP(F(res.t, 10, 5), FP(res.ProbT, 7, 5))));
    const double df = data.N - 2;
    if (res.siga > 0) {
        const double ta = ratio(res.a, res.siga);
        report.line(field(hypothesis(QStringLiteral("H0: a = 0"), t), 0, withP(F(ta, 10, 5), FP(twoSidedP(ctx.lib, ta, df), 7, 5))));
    }
    if (res.sigb > 0) {
        const double tb = ratio(res.b, res.sigb);
        report.line(field(hypothesis(QStringLiteral("H0: b = 0"), t), 0, withP(F(tb, 10, 5), FP(twoSidedP(ctx.lib, tb, df), 7, 5))));
        const double t1 = ratio(res.b - 1, res.sigb);
        report.line(field(hypothesis(QStringLiteral("H0: b = 1"), t), 0, withP(F(t1, 10, 5), FP(twoSidedP(ctx.lib, t1, df), 7, 5))));
    }
    const QString joint = hypothesis(QStringLiteral("H0: a = 0 & b = 1"), f);
    report.line(field(joint, 0, withP(F(FDB, 10, 5), FP(PFDB, 7, 5))) + QStringLiteral(" (Dent and Blackie, 1979)"));
    report.line(field(joint, 0, withP(F(FM, 10, 5), FP(PFM, 7, 5))) + QStringLiteral(" (Mayer et al., 1994)"));
}

void writeOlsSlsSection(EvaluationContext& ctx)
{
    ReportText& report = ctx.report;
    const RegressionFit& res = ctx.fit;
    static const char* const labels[] = {
        "OLS (Y/X)/Vertical LS", "OLS (X/Y)/Horizontal LS", "OLS Bisector",
        "Orthogonal/Perpendicular", "Reduced Major Axis", "Mean OLS (Y/X and X/Y)",
    };
    report.heading(QStringLiteral("ORDINARY (OLS) AND SYMMETRICAL LEAST-SQUARE REGRESSIONS (Isobe et al., 1990)"));
    report.line(QStringLiteral("Regression type               Intercept: a ± SD [P(H0: a = 0)]      Slope: b ± SD [P(H0: b = 1)]"));
    report.rule(98);
    const double df = ctx.data.N - 2;
    // On an exact line the six lines are that line, with standard
    // deviations of 0: the data decide both tests.
    const LineWithinRounding& line = res.spreads.line;
    for (std::size_t i = 1; i <= 6; ++i) {
        // Outside the least-squares method the six lines are not computed:
        // every value of the rows prints "n/a".
        const double pa = tTest(ctx.lib, res.intercept[i], res.sigintercept[i], df, line.allowsIntercept(0)).P;
        const double pb = tTest(ctx.lib, res.slope[i] - 1, res.sigslope[i], df, line.allowsSlope(1)).P;
        report.line(field(QString::fromLatin1(labels[i - 1]), 25,
                          withP(plusMinus(F(ctx.data.asRead(res.intercept[i]), EstimateField),
                                          F(ctx.data.asRead(res.sigintercept[i]), EstimateField)),
                                FP(pa, 7, 5))
                              + QStringLiteral("     ")
                              + withP(plusMinus(F(res.slope[i], EstimateField), F(res.sigslope[i], EstimateField)), FP(pb, 7, 5))));
    }
    report.rule(98);
}
