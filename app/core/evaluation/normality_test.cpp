/*
 * Tests one array for normality and formats the result as a text block. shapiroWilk wraps the
 * library's Shapiro-Wilk call and returns not-computed values for data without spread, or for data
 * whose range, converted back from the power-of-two scale, falls below the library's smallest
 * range. shapiroWilkOfValues first copies plain values into a 1-based array and scales them the
 * way the report's columns are scaled. NormalityTest runs the EDF statistics and then Shapiro-Wilk
 * on the same data. It lays out every statistic with a 33-character label column, so a value that
 * was not computed still gets its own line.
 */
#include "core/evaluation/normality_test.hpp"

#include <algorithm>
#include <cmath>

#include "SumtrixLib/Rounding.hpp"
#include "SumtrixLib/Sumtrix.hpp"
#include "core/evaluation/evaluation_context.hpp"
#include "core/report_text.hpp"

using SumtrixLib::BoundedArray;

namespace {

// The library's smallest range of values for W, a range in the data's units.
constexpr double SmallestRange = 1E-19;

// Whether data(1..n), the values as read times 2^scale, span less than that
// as read.
bool belowSmallestRange(const BoundedArray<double>& data, std::int32_t n, SumtrixLib::PowerOfTwoScale scale)
{
    if (scale.none() || n < 1)
        return false;
    // Both ends start at the first value, and n is at least 1 here.
    double lo = data(1), hi = data(1);
    for (std::int32_t i = 2; i <= n; ++i) {
        lo = std::min(lo, data(i));
        hi = std::max(hi, data(i));
    }
    // The span is converted back to as-read units before the comparison: a span of 1e-20 as read
    // gives true, and W prints n/a.
    return scale.asRead(hi - lo) < SmallestRange;
}

} // namespace

std::pair<double, double> shapiroWilk(SumtrixLib::Sumtrix& lib, const BoundedArray<double>& data, std::int32_t n,
                                      BoundedArray<double>& a, bool spread, SumtrixLib::PowerOfTwoScale scale)
{
    // Both values start as not computed, so every early return yields n/a.
    double SW = NotComputed, ProbSW = NotComputed;
    std::int32_t iFault = 0;
    if (!spread || belowSmallestRange(data, n, scale))
        return {SW, ProbSW};
    // Results are kept only for fault codes 0 and 2; any other code sets both to n/a, and a call
    // that does not stand is left to libraryStep.
    if (libraryStep({&SW, &ProbSW}, [&] {
            bool INIT = false;
            lib.STAT_ShapiroWilk(INIT, data, n, n, n, a, SW, ProbSW, iFault);
        })
        && iFault != 0 && iFault != 2)
        SW = ProbSW = NotComputed;
    return {SW, ProbSW};
}

std::pair<double, double> shapiroWilkOfValues(SumtrixLib::Sumtrix& lib, const std::vector<double>& values)
{
    const auto n = static_cast<std::int32_t>(values.size());
    BoundedArray<double> data(0, n);
    // Element 0 stays unused; values[i - 1] goes to data(i).
    for (std::int32_t i = 1; i <= n; ++i)
        data(i) = values[static_cast<std::size_t>(i - 1)];
    const SumtrixLib::PowerOfTwoScale scale = SumtrixLib::PowerOfTwoScale::forSums({&data}, n);
    scale.apply(data);
    // The spread check uses the same power as the scaling, so its decision matches that of a
    // report column.
    const bool spread = !SumtrixLib::oneValueWithinRounding(data, n, scale.power);
    BoundedArray<double> a(0, n);
    return shapiroWilk(lib, data, n, a, spread, scale);
}

QString NormalityTest(SumtrixLib::Sumtrix& lib, const BoundedArray<double>& w, std::int32_t n, std::int16_t iTest,
                      bool Adjusted, bool spread, SumtrixLib::PowerOfTwoScale scale)
{
    const BoundedArray<double>& data = w;
    BoundedArray<double> z(0, n);

    // A fault code of STAT_EDFGOF means no statistic was written.
    double xbar = NotComputed, S2 = NotComputed;
    double D = NotComputed, V = NotComputed, W2 = NotComputed, W2P = NotComputed, U2 = NotComputed,
           U2P = NotComputed, A2 = NotComputed, A2P = NotComputed;
    std::int16_t edfFault = 0;
    const std::vector<double*> edf = {&D, &V, &W2, &W2P, &U2, &U2P, &A2, &A2P};
    // With spread false the call is skipped, and all eight statistics stay n/a.
    if (spread && libraryStep(edf, [&] {
            lib.STAT_EDFGOF(data, z, n, xbar, S2, D, V, W2, W2P, U2, U2P, A2, A2P, edfFault, iTest, Adjusted);
        })
        && edfFault != 0)
        for (double* v : edf)
            *v = NotComputed;

    // The same array z now receives the Shapiro-Wilk coefficients.
    const auto [SW, ProbSW] = shapiroWilk(lib, data, n, z, spread, scale);

    ReportText t;
    t.underlined(QStringLiteral("Goodness-of-Fit Analyses (Davis and Stephens, 1989)"));
    const int L = 33;
    auto withP4 = [](double stat, double p) { return F(stat, 10, 5) + QStringLiteral(" (P = ") + FP(p, 6, 4) + QLatin1Char(')'); };
    t.line(field(QStringLiteral("Kolmogorov-Smirnov's D statistic"), L, F(D, 10, 5)));
    t.line(field(QStringLiteral("Kuiper's V statistic"), L, F(V, 10, 5)));
    t.line(field(QStringLiteral("Cramér-von Mises's W2 statistic"), L, withP4(W2, W2P)));
    t.line(field(QStringLiteral("Watson's U2 statistic"), L, withP4(U2, U2P)));
    t.line(field(QStringLiteral("Anderson-Darling's A2 statistic"), L, withP4(A2, A2P)));
    t.line(field(QStringLiteral("Shapiro-Wilk's W statistic"), L, withP4(SW, ProbSW)));
    t.line(QStringLiteral("-----"));
    t.append(Adjusted ? QStringLiteral("!! These calculations were adjusted for Normal distribution !!")
                      : QStringLiteral("!! These calculations were not adjusted for Normal distribution !!"));
    return t.text();
}
