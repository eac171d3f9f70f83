// Residual diagnostics of a straight line.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SumtrixLib/Sumtrix.hpp"
#include "test_support.hpp"

using namespace SumtrixLib;
using namespace SumtrixLib::test_support;

namespace {

struct ReferenceCase {
    const char* name;
    std::vector<double> x, y;
    double b0, b1, VarX, MeanX, MeanY, MSE;
    std::vector<double> Pred, Residue, h, StdtRes, RStdtRes, Cook, DFFITS, PRESS, NormalResidue;
};

const ReferenceCase referenceCases[] = {
#include "reference/residuals_cases.inc"
};

// All outputs of one call, pre-filled with a sentinel to see what is written.
struct Diagnostics {
    static constexpr double Unwritten = -777.0;
    double MSE = Unwritten;
    BoundedArray<double> Deviation, Pred, Residue, SEr, StdtRes, RStdtRes, h, Cook, DFFITS, NormalResidue, PRESS,
        SemiStdtRes, WtDev;
    explicit Diagnostics(std::int32_t n)
    {
        for (BoundedArray<double>* a : all()) {
            a->redim(0, n);
            for (double& v : a->data())
                v = Unwritten;
        }
    }
    std::vector<BoundedArray<double>*> all()
    {
        return {&Deviation, &Pred, &Residue, &SEr, &StdtRes, &RStdtRes, &h, &Cook, &DFFITS, &NormalResidue, &PRESS,
                &SemiStdtRes, &WtDev};
    }
};

Diagnostics residue(Sumtrix& s, double b0, double b1, const std::vector<double>& x, const std::vector<double>& y,
                    double VarX, double MeanX, double MeanY)
{
    const auto n = static_cast<std::int32_t>(x.size());
    Diagnostics d(n);
    s.STAT_Residue(b0, b1, base1(x), base1(y), VarX, MeanX, MeanY, n, d.MSE, d.Deviation, d.Pred, d.Residue, d.SEr,
                   d.StdtRes, d.RStdtRes, d.h, d.Cook, d.DFFITS, d.NormalResidue, d.PRESS, d.SemiStdtRes, d.WtDev);
    return d;
}

double mean(const std::vector<double>& v)
{
    double s = 0;
    for (double e : v)
        s += e;
    return s / static_cast<double>(v.size());
}

double variance(const std::vector<double>& v)
{
    const double m = mean(v);
    double s = 0;
    for (double e : v)
        s += (e - m) * (e - m);
    return s / static_cast<double>(v.size() - 1);
}

} // namespace

TEST(Residue, AgreesWithRInfluenceMeasures)
{
    Sumtrix s;
    for (const ReferenceCase& rc : referenceCases) {
        const Diagnostics d = residue(s, rc.b0, rc.b1, rc.x, rc.y, rc.VarX, rc.MeanX, rc.MeanY);
        const std::size_t n = rc.x.size();
        // Leverages from 1/n + (x - MeanX)^2/Sxx against R's row sums of
        // the squared QR factor: a few units of the last place, times the
        // digits that x - MeanX loses to an offset (MeanX/sd(x), about 3E3
        // for the data offset by 1E6).
        const double eps = std::numeric_limits<double>::epsilon();
        const double rel = 64 * eps * (1.0 + std::fabs(rc.MeanX) / std::sqrt(rc.VarX));
        EXPECT_NEAR(d.MSE, rc.MSE, 1e-12 * rc.MSE) << rc.name;
        const double rootMSE = std::sqrt(rc.MSE);
        for (std::size_t k = 0; k < n; ++k) {
            const auto i = static_cast<std::int32_t>(k + 1);
            const std::string at = std::string(rc.name) + " point " + std::to_string(i);
            // Residuals cancel y against the fitted value.
            // R's fitted values come from the QR factors, not from the
            // coefficients: both round at the size of the terms x b1 and b0.
            const double termScale = std::fabs(rc.x[k] * rc.b1) + std::fabs(rc.b0);
            EXPECT_NEAR(d.Pred(i), rc.Pred[k], 64 * eps * termScale) << at;
            const double eTol = 64 * eps * (std::fabs(rc.y[k]) + termScale);
            EXPECT_NEAR(d.Residue(i), rc.Residue[k], eTol) << at;
            EXPECT_EQ(d.Deviation(i), rc.x[k] - rc.y[k]) << at;
            EXPECT_NEAR(d.h(i), rc.h[k], rel) << at;
            // Standardized quantities: relative to the residual's own
            // precision and the leverage's.
            const double relE = eTol / std::fabs(rc.Residue[k]) + rel / (1 - rc.h[k]) + 1e-13;
            EXPECT_NEAR(d.StdtRes(i), rc.StdtRes[k], relE * std::fabs(rc.StdtRes[k])) << at;
            EXPECT_NEAR(d.RStdtRes(i), rc.RStdtRes[k], 2 * relE * std::fabs(rc.RStdtRes[k])) << at;
            EXPECT_NEAR(d.Cook(i), rc.Cook[k], 4 * (relE + rel / rc.h[k]) * rc.Cook[k]) << at;
            EXPECT_NEAR(d.DFFITS(i), rc.DFFITS[k], 4 * (relE + rel / rc.h[k]) * std::fabs(rc.DFFITS[k])) << at;
            EXPECT_NEAR(d.PRESS(i), rc.PRESS[k], relE * std::fabs(rc.PRESS[k])) << at;
            EXPECT_NEAR(d.SEr(i), rootMSE * std::sqrt(1 - rc.h[k]), relE * rootMSE) << at;
            EXPECT_NEAR(d.SemiStdtRes(i), rc.Residue[k] / rootMSE, relE * std::fabs(rc.Residue[k]) / rootMSE) << at;
            // Normal scores: the quantile of AS 111 is good to about 5E-9
            // absolute for plotting positions between 0.01 and 0.99
            // (measured against R's qnorm); n <= 40 keeps them there.
            EXPECT_NEAR(d.NormalResidue(i), rc.NormalResidue[k], 1e-8 * rootMSE) << at;
        }
        // Index 0 is never touched.
        EXPECT_EQ(d.h(0), Diagnostics::Unwritten) << rc.name;
        EXPECT_EQ(d.NormalResidue(0), Diagnostics::Unwritten) << rc.name;
    }
}

TEST(Residue, WeightedDeviation)
{
    Sumtrix s;
    const std::vector<double> x{1, 2, 4}, y{2, 3, 7};
    const Diagnostics d = residue(s, 0, 1.5, x, y, variance(x), mean(x), mean(y));
    // (y - 4)(x - 7/3)/(7/3 * 4) * (x - y)
    for (int i = 1; i <= 3; ++i) {
        const double xi = x[static_cast<std::size_t>(i - 1)], yi = y[static_cast<std::size_t>(i - 1)];
        EXPECT_NEAR(d.WtDev(i), (yi - 4) * (xi - 7.0 / 3) / (28.0 / 3) * (xi - yi), 1e-15) << i;
    }
}

TEST(Residue, PointsOnTheLine)
{
    Sumtrix s;
    const std::vector<double> x{1, 2, 3, 4, 5}, y{3, 5, 7, 9, 11};
    const Diagnostics d = residue(s, 1, 2, x, y, variance(x), mean(x), mean(y));
    EXPECT_EQ(d.MSE, 0.0);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(d.Cook(i), 0.0) << i;
        EXPECT_EQ(d.SemiStdtRes(i), Diagnostics::Unwritten) << i;
        EXPECT_EQ(d.SEr(i), 0.0) << i;
        EXPECT_EQ(d.StdtRes(i), 0.0) << i;
        EXPECT_EQ(d.RStdtRes(i), 0.0) << i;
        EXPECT_EQ(d.DFFITS(i), 0.0) << i;
        EXPECT_EQ(d.NormalResidue(i), 0.0) << i;
        EXPECT_EQ(d.PRESS(i), 0.0) << i;
    }
}

TEST(Residue, TiedResidualsShareTheirScore)
{
    Sumtrix s;
    // With the line y = 0 the residuals are the y values: 1, 2, 2, 3, 2.
    const std::vector<double> x{1, 2, 3, 4, 5}, y{1, 2, 2, 3, 2};
    const Diagnostics d = residue(s, 0, 0, x, y, variance(x), mean(x), mean(y));
    const double rootMSE = std::sqrt(22.0 / 3.0);
    // Ranks 1, 3 (shared by the three 2s) and 5 of n = 5; qnorm() from R:
    // qnorm((1 - 0.375)/5.25) = -1.1797611176118603.
    const double tol = 1e-8 * rootMSE;   // AS 111 against qnorm, as above
    EXPECT_NEAR(d.NormalResidue(1), -1.1797611176118603 * rootMSE, tol);
    EXPECT_NEAR(d.NormalResidue(4), 1.1797611176118603 * rootMSE, tol);
    EXPECT_EQ(d.NormalResidue(2), 0.0);
    EXPECT_EQ(d.NormalResidue(3), 0.0);
    EXPECT_EQ(d.NormalResidue(5), 0.0);
}

TEST(Residue, LeverageOneAndZeroMeansLeaveOnlyThoseEntriesUndefined)
{
    Sumtrix s;
    // Three points at x = 1 and one at x = 5: the lone point has leverage 1.
    // Least-squares line y = 0.75 + 1.25 x; residuals -1, 0, 1, 0.
    const std::vector<double> x{1, 1, 1, 5}, y{1, 2, 3, 7};
    const Diagnostics d = residue(s, 0.75, 1.25, x, y, 4.0, 2.0, 3.25);
    EXPECT_DOUBLE_EQ(d.MSE, 1.0);
    EXPECT_DOUBLE_EQ(d.h(4), 1.0);
    EXPECT_TRUE(std::isnan(d.PRESS(4)));
    EXPECT_TRUE(std::isnan(d.Cook(4)));
    EXPECT_TRUE(std::isnan(d.DFFITS(4)));
    EXPECT_EQ(d.SEr(4), 0.0);
    EXPECT_EQ(d.StdtRes(4), 0.0);
    EXPECT_EQ(d.RStdtRes(4), 0.0);
    EXPECT_EQ(d.Residue(4), 0.0);
    // The other points are computed as usual: h = 1/4 + 1/12 = 1/3.
    for (int i = 1; i <= 3; ++i) {
        const double e = d.Residue(i);
        EXPECT_DOUBLE_EQ(d.h(i), 1.0 / 3) << i;
        EXPECT_DOUBLE_EQ(d.PRESS(i), e * 1.5) << i;
        EXPECT_DOUBLE_EQ(d.Cook(i) + 1.0, e * e / 2 * (1.0 / 3) / (4.0 / 9) + 1.0) << i;
        EXPECT_DOUBLE_EQ(d.SEr(i), std::sqrt(2.0 / 3)) << i;
        EXPECT_TRUE(std::isfinite(d.WtDev(i))) << i;
        EXPECT_TRUE(std::isfinite(d.NormalResidue(i))) << i;
    }

    // A zero mean leaves the weighted deviation undefined, nothing else.
    const std::vector<double> xs{-2, -1, 0, 1, 2}, ys{1, 3, 2, 5, 4};
    const Diagnostics z = residue(s, 3, 0.7, xs, ys, 2.5, 0.0, 3.0);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(std::isnan(z.WtDev(i))) << i;
        EXPECT_TRUE(std::isfinite(z.PRESS(i))) << i;
        EXPECT_TRUE(std::isfinite(z.Cook(i))) << i;
        EXPECT_TRUE(std::isfinite(z.NormalResidue(i))) << i;
    }
}

TEST(Residue, FaultsFailTheCall)
{
    Sumtrix s;
    // Two points: MSE = SSE/0. All x equal: Sxx = 0. Arrays too short.
    EXPECT_THROW(residue(s, 0, 1, {1, 2}, {1, 3}, 0.5, 1.5, 2), RuntimeError);
    EXPECT_THROW(residue(s, 0, 1, {2, 2, 2}, {1, 3, 2}, 0.0, 2, 2), RuntimeError);
    Diagnostics d(3);
    const BoundedArray<double> x = base1({1, 2, 3}), y = base1({1, 3, 2});
    EXPECT_THROW(s.STAT_Residue(0, 1, x, y, 1, 2, 2, 4, d.MSE, d.Deviation, d.Pred, d.Residue, d.SEr, d.StdtRes,
                                d.RStdtRes, d.h, d.Cook, d.DFFITS, d.NormalResidue, d.PRESS, d.SemiStdtRes, d.WtDev),
                 RuntimeError);
}

// residueFit runs the first statements of STAT_Residue alone: the same MSE,
// fitted values and residues to the bit, and it fails where the whole call
// fails (a deviation or a sum beyond the double range, two points, all x
// equal).
TEST(Residue, FitAloneGivesTheSameResiduesAndFailures)
{
    Sumtrix s;
    const struct {
        const char* name;
        std::vector<double> x, y;
        double b0, b1;
        bool fails;
        double VarX = -1;                // -1: the sample variance of x
    } cases[] = {
        {"tidy", {1, 2, 3, 4, 5}, {1.2, 1.9, 3.4, 3.8, 5.3}, 0.1, 1.02, false},
        {"far from zero", {1e9 + 1, 1e9 + 2, 1e9 + 4, 1e9 + 7}, {1e9 + 1.5, 1e9 + 1.5, 1e9 + 4.5, 1e9 + 6}, 3.0, 1.0, false},
        {"negative", {1, 2, 3, 4}, {9, 7.5, 6.8, 4.1}, 10.6, -1.55, false},
        {"sum beyond range", {1, 2, 3}, {1e308, -1e308, 1e308}, 0, 1, true},
        // Only X - Y of the first point overflows; its residue is 0.
        {"deviation beyond range", {1e308, 1, 2}, {-1e308, 1, 2}, 0, -1, true, 1.0},
        {"two points", {1, 2}, {1, 3}, 0, 1, true},
        {"all x equal", {2, 2, 2}, {1, 3, 2}, 0, 1, true},
    };
    for (const auto& c : cases) {
        const auto n = static_cast<std::int32_t>(c.x.size());
        const double VarX = c.VarX >= 0 ? c.VarX : c.x.size() > 1 ? variance(c.x) : 0;
        const double MeanX = 1.0, MeanY = 1.0;
        double MSE = Diagnostics::Unwritten;
        BoundedArray<double> Pred(0, n), Residue(0, n);
        bool fitFailed = false, wholeFailed = false;
        try {
            residueFit(c.b0, c.b1, base1(c.x), base1(c.y), VarX, MeanX, n, MSE, Pred, Residue);
        } catch (const RuntimeError&) {
            fitFailed = true;
        }
        Diagnostics whole(n);
        try {
            whole = residue(s, c.b0, c.b1, c.x, c.y, VarX, MeanX, MeanY);
        } catch (const RuntimeError&) {
            wholeFailed = true;
        }
        EXPECT_EQ(fitFailed, c.fails) << c.name;
        EXPECT_EQ(wholeFailed, c.fails) << c.name;
        if (c.fails)
            continue;
        EXPECT_EQ(MSE, whole.MSE) << c.name;
        for (std::int32_t i = 1; i <= n; ++i) {
            EXPECT_EQ(Pred(i), whole.Pred(i)) << c.name << " " << i;
            EXPECT_EQ(Residue(i), whole.Residue(i)) << c.name << " " << i;
        }
    }
}

// The residues of a line given as two doubles (the line through two of the
// points, as a median line is), for data of twelve significant digits near
// magnitudes from 1e-6 to 1e10, against exact arithmetic on the doubles as
// read (tools/oracles/far_line_figures.py). Taken as y less the fitted
// value rounded to a double, each residue carried that rounding (6e-8 near
// 1e9 for residues of 0.05); the regression of the residues on the fitted
// values, as the residual analysis runs it, extrapolates that to its
// intercept, some 1e4 spreads from the data (6.09129 for 6.09114 near
// 1e9). Each residue is now exact but for its own last place, and the
// regression that of exact arithmetic but for the rounding of the fitted
// values to doubles (some 1e-12 of its standard deviations here).
TEST(Residue, TheResiduesOfALineFarFromZeroAreExact)
{
    struct FarCase {
        const char* name;
        std::vector<const char*> x, y;
        double b0, b1;
        std::vector<double> e;
        double a, siga, b, sigb, r2;
    };
    const FarCase cases[] = {
#include "reference/far_residue_cases.inc"
    };
    Sumtrix s;
    const double u = std::numeric_limits<double>::epsilon() / 2;
    for (const FarCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x, y;
        for (const char* t : c.x)
            x.push_back(std::strtod(t, nullptr));
        for (const char* t : c.y)
            y.push_back(std::strtod(t, nullptr));
        const auto n = static_cast<std::int32_t>(x.size());
        const Diagnostics d = residue(s, c.b0, c.b1, x, y, variance(x), mean(x), mean(y));
        for (std::int32_t i = 1; i <= n; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            EXPECT_NEAR(d.Residue(i), c.e[k], 2 * u * std::fabs(c.e[k]) + 8 * u * u * std::fabs(y[k])) << i;
        }
        double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0, r = 0, t = 0, p = 0, r2 = 0, adjr2 = 0, z = 0;
        std::int32_t mwt = 0;
        s.Reg_FitXY(d.Pred, d.Residue, n, base1(std::vector<double>(x.size(), 0.0)), mwt, a, b, siga, sigb, chi2, q);
        s.Rank_Pearson(d.Pred, d.Residue, n, r, t, p, r2, adjr2, z);
        EXPECT_NEAR(a, c.a, 1e-9 * c.siga);
        EXPECT_NEAR(siga, c.siga, 1e-9 * c.siga);
        EXPECT_NEAR(b, c.b, 1e-9 * c.sigb);
        EXPECT_NEAR(sigb, c.sigb, 1e-9 * c.sigb);
        EXPECT_NEAR(r2, c.r2, 1e-9 * c.r2);
    }
}

TEST(Residue, HundredThousandPoints)
{
    Sumtrix s;
    const int n = 100000;
    std::vector<double> x(n), y(n);
    for (int i = 1; i <= n; ++i) {
        x[static_cast<std::size_t>(i - 1)] = 10.0 * std::fmod(0.7548776662466927 * i, 1.0);
        const double d = std::fmod(0.6180339887498949 * i, 1.0) - 0.5;
        y[static_cast<std::size_t>(i - 1)] = 2.0 + 0.5 * x[static_cast<std::size_t>(i - 1)] + 4.0 * d;
    }
    const double mx = mean(x), my = mean(y), vx = variance(x);
    double sxy = 0;
    for (int i = 0; i < n; ++i)
        sxy += (x[static_cast<std::size_t>(i)] - mx) * (y[static_cast<std::size_t>(i)] - my);
    const double b1 = sxy / ((n - 1) * vx), b0 = my - b1 * mx;
    const Diagnostics d = residue(s, b0, b1, x, y, vx, mx, my);
    // The leverages of a line add up to its two parameters; Cook's
    // distances to sum of StdtRes^2 h/(1-h)/2.
    double sumH = 0, sumCook = 0, cookCheck = 0;
    for (int i = 1; i <= n; ++i) {
        sumH += d.h(i);
        sumCook += d.Cook(i);
        cookCheck += d.StdtRes(i) * d.StdtRes(i) * d.h(i) / (1 - d.h(i)) / 2;
    }
    EXPECT_NEAR(sumH, 2.0, 1e-9);
    EXPECT_NEAR(sumCook, cookCheck, 1e-12 * cookCheck);
    // Normal scores follow the residuals' order.
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i + 1;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return d.Residue(a) < d.Residue(b); });
    for (int k = 1; k < n; ++k)
        ASSERT_LE(d.NormalResidue(order[static_cast<std::size_t>(k - 1)]), d.NormalResidue(order[static_cast<std::size_t>(k)]));
    // The smallest residual's score: rank 1 of n, qnorm(0.625/100000.25)
    // from R. So far in the tail AS 111 is good to about 1E-5.
    EXPECT_NEAR(d.NormalResidue(order[0]) / std::sqrt(d.MSE), -4.368680139, 1e-5);
}

namespace {

struct MRegCase {
    const char* name;
    int p;
    std::vector<double> Xh, b, VarCovb;
    double MSE;
    int n;
    double alpha, estimate, sd, lowCI, highCI, lowPI, highPI, qt;
};

const MRegCase mregCases[] = {
#include "reference/residuals_mreg_cases.inc"
};

Matrix column(const std::vector<double>& v)
{
    Matrix m;
    m.r = static_cast<std::int16_t>(v.size());
    m.c = 1;
    m.Element.redim(0, m.r, 0, 1);
    for (int i = 1; i <= m.r; ++i)
        m.Element(i, 1) = v[static_cast<std::size_t>(i - 1)];
    return m;
}

Matrix square(int p, const std::vector<double>& rowByRow)
{
    Matrix m;
    m.r = m.c = static_cast<std::int16_t>(p);
    m.Element.redim(0, p, 0, p);
    for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= p; ++j)
            m.Element(i, j) = rowByRow[static_cast<std::size_t>((i - 1) * p + j - 1)];
    return m;
}

} // namespace

TEST(MRegStatistics, AgreesWithRPredict)
{
    Sumtrix s;
    for (const MRegCase& rc : mregCases) {
        double Estimate = 0, Variance = 0, sd = 0, LowCI = 0, HighCI = 0, LowPI = 0, HighPI = 0;
        double Alpha = rc.alpha;
        s.STAT_MReg_Statistics(column(rc.Xh), column(rc.b), square(rc.p, rc.VarCovb), rc.MSE, rc.n, Estimate,
                               Variance, sd, Alpha, LowCI, HighCI, LowPI, HighPI);
        EXPECT_NEAR(Estimate, rc.estimate, 1e-13 * std::fabs(rc.estimate)) << rc.name;
        EXPECT_NEAR(sd, rc.sd, 1e-12 * rc.sd) << rc.name;
        EXPECT_NEAR(Variance, rc.sd * rc.sd, 1e-12 * rc.sd * rc.sd) << rc.name;
        // The t quantile is the four-term expansion in 1/df around the
        // normal quantile: about 4E-6 relative at 10 degrees of freedom
        // (2.228131 for 2.228139), less with more. The limits' half-widths
        // carry that error.
        const double tRel = 1e-5;
        const double ci = (rc.highCI - rc.lowCI) / 2, pi = (rc.highPI - rc.lowPI) / 2;
        EXPECT_NEAR(LowCI, rc.lowCI, tRel * ci) << rc.name;
        EXPECT_NEAR(HighCI, rc.highCI, tRel * ci) << rc.name;
        EXPECT_NEAR(LowPI, rc.lowPI, tRel * pi) << rc.name;
        EXPECT_NEAR(HighPI, rc.highPI, tRel * pi) << rc.name;
        // The caller's Alpha comes back halved.
        EXPECT_DOUBLE_EQ(Alpha, rc.alpha / 2) << rc.name;
    }
    // A level above 1 is read as a percentage.
    const MRegCase& rc = mregCases[0];
    double Estimate = 0, Variance = 0, sd = 0, LowCI = 0, HighCI = 0, LowPI = 0, HighPI = 0, Alpha = 5;
    s.STAT_MReg_Statistics(column(rc.Xh), column(rc.b), square(rc.p, rc.VarCovb), rc.MSE, rc.n, Estimate, Variance,
                           sd, Alpha, LowCI, HighCI, LowPI, HighPI);
    EXPECT_DOUBLE_EQ(Alpha, 0.025);
    EXPECT_NEAR(HighCI, rc.highCI, 1e-5 * (rc.highCI - rc.lowCI));
}

TEST(MRegStatistics, FailedStepsLeaveTheirOutputs)
{
    Sumtrix s;
    // A point of two rows against three coefficients: the products fail,
    // Estimate and Variance keep their values and the later steps use them.
    double Estimate = 10, Variance = 4, sd = -1, LowCI = -1, HighCI = -1, LowPI = -1, HighPI = -1, Alpha = 0.05;
    EXPECT_NO_THROW(s.STAT_MReg_Statistics(column({1, 2}), column({1, 2, 3}), square(3, std::vector<double>(9, 0.1)),
                                           5.0, 20, Estimate, Variance, sd, Alpha, LowCI, HighCI, LowPI, HighPI));
    EXPECT_EQ(Estimate, 10);
    EXPECT_EQ(Variance, 4);
    EXPECT_EQ(sd, 2);
    EXPECT_LT(LowCI, 10);
    EXPECT_NEAR(HighCI - 10, 10 - LowCI, 1e-12);
    EXPECT_NEAR((HighPI - 10) / (HighCI - 10), 1.5, 1e-12);   // sqrt(4 + 5)/sqrt(4)
    // A negative variance: sd and the limits that need its root keep theirs.
    double E2 = 0, V2 = 0, sd2 = 7, lo = 7, hi = 7, lp = 7, hp = 7, a2 = 0.05;
    EXPECT_NO_THROW(s.STAT_MReg_Statistics(column({1, 1}), column({1, 1}), square(2, {-1, 0, 0, -1}), 0.5, 20, E2, V2,
                                           sd2, a2, lo, hi, lp, hp));
    EXPECT_EQ(E2, 2);
    EXPECT_EQ(V2, -2);
    EXPECT_EQ(sd2, 7);
    EXPECT_EQ(lp, 7);
    EXPECT_EQ(hp, 7);
}

// The diagnostics of the report's rows: residueThroughPoints of the
// unweighted least-squares line, given `exactly` (LeastSquaresLine) or
// not.
ResidueDiagnostics leastSquaresDiagnostics(const std::vector<double>& x, const std::vector<double>& y, bool exactly)
{
    Sumtrix s;
    const auto n = static_cast<std::int32_t>(x.size());
    const BoundedArray<double> X = base1(x), Y = base1(y);
    double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, Q = 0, MeanX = 0, VarX = 0, MeanY = 0, VarY = 0;
    std::int32_t mwt = 0;
    s.Reg_FitXY(X, Y, n, X, mwt, a, b, siga, sigb, chi2, Q);
    s.STAT_AveVar(X, n, MeanX, VarX);
    s.STAT_AveVar(Y, n, MeanY, VarY);
    const LeastSquaresLine line = leastSquaresLine(X, Y, 1, n);
    return residueThroughPoints(s, {a, b, VarX, MeanX, MeanY, {}, exactly ? &line : nullptr}, X, Y, n);
}

TEST(Residue, APointWhoseRemovalLeavesALineIsNoOutlierOfMillions)
{
    // Y = 1.5 X + 3 typed with two decimals, row 1 moved by 0.01. Without
    // row 1 the points lie on a line: q = (1 - h) SSE - e^2 is 0 in exact
    // arithmetic, and its rounding (1e-27) made row 1's deleted residual
    // millions. Judged within rounding, q is 0 and row 1 lies off the line
    // of the others: its deleted residual and DFFITS are infinite (R's
    // rstudent gives Inf), with the sign of its residue; the other rows,
    // with the moved point among theirs, keep theirs.
    const std::vector<double> x = {145.3, 187.7, 152.7, 105.3, 164.6, 105.0, 169.6, 167.9, 167.4,
                                   151.4, 123.4, 150.6, 123.4, 142.8, 148.5, 133.8, 176.9, 166.1,
                                   156.7, 104.7, 143.1, 198.9, 198.7, 197.5, 183.2};
    std::vector<double> y;
    for (double v : x)
        y.push_back(std::round((1.5 * v + 3) * 100) / 100);
    y[0] = 220.96;
    const auto n = static_cast<std::int32_t>(x.size());
    const ResidueDiagnostics d = leastSquaresDiagnostics(x, y, false);
    EXPECT_EQ(d.RStdtRes(1), std::numeric_limits<double>::infinity());
    EXPECT_EQ(d.DFFITS(1), std::numeric_limits<double>::infinity());
    EXPECT_GT(std::fabs(d.StdtRes(1)), 4.0);
    for (std::int32_t i = 2; i <= n; ++i) {
        EXPECT_TRUE(std::isfinite(d.RStdtRes(i)) && std::fabs(d.RStdtRes(i)) < 1.0) << i << " " << d.RStdtRes(i);
        EXPECT_NE(d.RStdtRes(i), 0.0) << i;
    }
}

TEST(Residue, TheDeletedResidualOfAnOutlierKeepsItsDigits)
{
    // Row 8 lies a million times the scatter off the others. q = (1 - h)
    // SSE - e^2 cancels: SSE is almost all e^2, and formed so it kept four
    // or five digits of R-student (1727799.7 where exact arithmetic gives
    // 1727826.9). Taken from the sum of squares of the line fitted without
    // the row, it and DFFITS are those of exact arithmetic on the doubles
    // as read, here in binary128 (113 bits, of which the cancellation
    // takes some 40).
    using Wide = __float128;
    const std::vector<double> x = {31.53, 40.88, 34.9,  39.41, 40.71, 30.31, 32.35, 36.75, 46.3,  40.11,
                                   31.47, 36.87, 43.41, 45.02, 30.08, 41.66, 43.93, 40.91, 35.63, 42.97,
                                   30.24, 41.93, 36.53, 38.47, 35.35, 33.39, 32.78, 42.04, 48.84, 30.97};
    const std::vector<double> y = {31.54, 39.97, 34.02, 39.28, 41.01, 29.89, 32.77, 1000037.68, 46.04, 39.51,
                                   31.59, 36.01, 44.19, 46,    30.14, 41.24, 43.41, 40.2,       35.87, 42.4,
                                   29.93, 41.63, 37.21, 38.4,  34.53, 33.82, 32.28, 43.02,      49.27, 30.41};
    const auto n = static_cast<std::int32_t>(x.size());
    Wide mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    Wide sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    const Wide beta = sxy / sxx;
    Wide sse = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const Wide e = (y[i] - my) - beta * (x[i] - mx);
        sse += e * e;
    }
    const std::size_t k = 7;   // row 8
    const Wide e = (y[k] - my) - beta * (x[k] - mx);
    const Wide h = Wide(1) / n + (x[k] - mx) * (x[k] - mx) / sxx;
    const Wide q = (1 - h) * sse - e * e;
    // The square roots of the quotients rounded to doubles, which keep
    // their digits.
    const double rstudent = static_cast<double>(e) * std::sqrt(static_cast<double>((n - 3) / q));
    const double dffits = std::sqrt(static_cast<double>(h / (1 - h))) * rstudent;

    const ResidueDiagnostics d = leastSquaresDiagnostics(x, y, true);
    EXPECT_NEAR(d.RStdtRes(8), rstudent, 1e-12 * rstudent);
    EXPECT_NEAR(d.DFFITS(8), dffits, 1e-12 * dffits);
    // The rows that keep their share of SSE are formed as before.
    for (std::int32_t i = 1; i <= n; ++i)
        if (i != 8) {
            EXPECT_TRUE(std::isfinite(d.RStdtRes(i)) && std::fabs(d.RStdtRes(i)) < 1.0) << i;
        }
}

TEST(Residue, APointFarFromTheOthersKeepsItsDiagnostics)
{
    // Fourteen points near 10 scatter by 0.001 about Y = 3.25 X + 2.5; the
    // fifteenth lies at 1e13. Its leverage is 1 - 2.275e-24: 1 - h formed
    // as 1 minus the leverage is rounding alone, and its residue is below
    // the rounding of its fitted value, so its studentized residuals
    // printed 0 beside a DFFITS of -4166. Expected values: exact rational
    // arithmetic on the doubles as read.
    const std::vector<double> x = {1.37, 2.37, 3.37,  4.37,  5.37,  6.37,  7.37, 8.37,
                                   9.37, 10.37, 11.37, 12.37, 13.37, 14.37, 1e13};
    const std::vector<double> y = {6.9515,  10.2035, 13.4515, 16.7035, 19.9515, 23.2035, 26.4535,       29.7015,
                                   32.9535, 36.2015, 39.4515, 42.7015, 45.9535, 49.2035, 32500000000002.5};
    const ResidueDiagnostics d = leastSquaresDiagnostics(x, y, true);
    struct Expected {
        const char* name;
        double value, exact;
    };
    for (const Expected& c : {Expected{"StdtRes", d.StdtRes(15), -0.31943828250616724},
                              Expected{"RStdtRes", d.RStdtRes(15), -0.30811801126268534},
                              Expected{"DFFITS", d.DFFITS(15), -204280252297.7276},
                              Expected{"PRESS", d.PRESS(15), -219780219.7839902}})
        EXPECT_NEAR(c.value, c.exact, 1e-9 * std::fabs(c.exact)) << c.name;
    EXPECT_NEAR(d.h(15), 1.0, 1e-15);
}

TEST(Residue, APointOffAnExactLineOfTheOthersAtAnyDistance)
{
    // Seven points on Y = 0.25 X + 0.5, exact in binary (on the line as
    // read too), or on Y = 0.3 X + 0.7 typed in decimals (on it within
    // their rounding), and one far out in X. Off the others' line the far
    // point leaves them no scatter: its deleted residual and DFFITS are
    // infinite with the sign of its residual (R's rstudent gives Inf) at
    // every distance, though its residue (1 - h) d lies below the rounding
    // of its fitted value. Its studentized residual is sqrt(n - 2) (its
    // residue is all of SSE) and its Cook's D h (n - 2)/(p (1 - h)), with
    // 1 - h from the others. A point of leverage exactly 1 has a residual
    // and an error of 0 and no line without it: StdtRes and RStdtRes are
    // NaN beside Cook's D, DFFITS and PRESS. On the line of the others the
    // far point keeps its finite figures. Expected values: exact rational
    // arithmetic on the doubles as read, the infinities on the decimals as
    // typed.
    const std::vector<double> x = {12.5, 13, 14.25, 15, 16.5, 18, 19.75};
    const std::vector<double> y = {3.625, 3.75, 4.0625, 4.25, 4.625, 5, 5.4375};
    const std::vector<double> decimalX = {1.1, 2.2, 3.3, 4.4, 5.5, 6.6, 7.7};
    const std::vector<double> decimalY = {1.03, 1.36, 1.69, 2.02, 2.35, 2.68, 3.01};
    const auto with = [](std::vector<double> v, double last) {
        v.push_back(last);
        return v;
    };
    std::vector<double> movedY = with(y, 187500.5);
    movedY[2] = 4.0725;   // row 3 off the line by 0.01
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double root6 = 2.449489742783178;
    const struct {
        const char* name;
        std::vector<double> x, y;
        std::int32_t row;
        double StdtRes, RStdtRes, DFFITS, Cook, PRESS;
    } cases[] = {
        {"0.01 above at 750000", with(x, 750000), with(y, 187500.51), 8, root6, inf, inf, 39854945610.186,
         0.010000000009313226},
        {"0.01 above at 180000", with(x, 180000), with(y, 45000.51), 8, root6, inf, inf, 2295343012.126107,
         0.010000000002037268},
        {"0.01 above at 400000", with(x, 400000), with(y, 100000.51), 8, root6, inf, inf, 11336105964.466892,
         0.00999999999476131},
        {"0.01 above at 1200000", with(x, 1200000), with(y, 300000.51), 8, root6, inf, inf, 102030249532.5816,
         0.010000000009313226},
        {"0.01 above at 1e10", with(x, 1e10), with(y, 2500000000.51), 8, root6, inf, inf, 7.085617860683256e+18,
         0.010000228881835938},
        {"0.01 below at 750000", with(x, 750000), with(y, 187500.49), 8, -root6, -inf, -inf, 39854945610.186,
         -0.010000000009313226},
        {"1e6 above at 750000", with(x, 750000), with(y, 1187500.5), 8, root6, inf, inf, 39854945610.186, 1e6},
        {"times 10", {125, 130, 142.5, 150, 165, 180, 197.5, 7500000},
         {36.25, 37.5, 40.625, 42.5, 46.25, 50, 54.375, 1875005.1}, 8, root6, inf, inf, 39854945610.186,
         0.10000000009313226},
        {"decimal line, 0.01 above at 1e6", with(decimalX, 1e6), with(decimalY, 300000.71), 8, root6, inf, inf,
         88547036601.90672, 0.010000000029605802},
        {"decimal line, 0.01 above at 1e9", with(decimalX, 1e9), with(decimalY, 300000000.71), 8,
         2.4494897427264495, inf, inf, 8.854781503722091e+16, 0.00999998719341634},
        {"leverage 1", {1, 1, 1, 3}, {0, 2, 0, 5}, 4, nan, nan, nan, nan, nan},
        // Here 1/n + dx^2/Sxx falls short of 1 by its rounding.
        {"leverage 1 as read", {16.7607, 16.7607, 16.7607, 16.7607, 16.7607, 16.7607, 16.7607, 18.2346},
         {-141.9835, -141.6135, -142.009, -142.3888, -142.6707, -141.503, -143.7419, -145.5865}, 8, nan, nan, nan,
         nan, nan},
        {"on the line at 750000, row 3 moved", with(x, 750000), movedY, 8, 0.5373019617334908, 0.5027310286665463,
         57945.0275701719, 1917643279.7673488, 234.07215942639738},
    };
    const auto expectExact = [](const char* name, const char* figure, double value, double exact) {
        if (std::isnan(exact))
            EXPECT_TRUE(std::isnan(value)) << name << " " << figure << " " << value;
        else if (std::isinf(exact))
            EXPECT_EQ(value, exact) << name << " " << figure;
        else
            EXPECT_NEAR(value, exact, 1e-9 * std::fabs(exact)) << name << " " << figure;
    };
    for (const auto& c : cases) {
        const ResidueDiagnostics d = leastSquaresDiagnostics(c.x, c.y, true);
        const std::int32_t i = c.row;
        expectExact(c.name, "StdtRes", d.StdtRes(i), c.StdtRes);
        expectExact(c.name, "RStdtRes", d.RStdtRes(i), c.RStdtRes);
        expectExact(c.name, "DFFITS", d.DFFITS(i), c.DFFITS);
        expectExact(c.name, "Cook", d.Cook(i), c.Cook);
        expectExact(c.name, "PRESS", d.PRESS(i), c.PRESS);
    }

    // All eight on the line, exactly or within their rounding (the far
    // point's residual from the others' line is then that rounding): the
    // far point keeps the 0 of a point on it.
    for (const auto& [onX, onY] : {std::pair{with(x, 750000), with(y, 187500.5)},
                                   std::pair{with(decimalX, 1e6), with(decimalY, 300000.7)}}) {
        const ResidueDiagnostics on = leastSquaresDiagnostics(onX, onY, true);
        EXPECT_EQ(on.RStdtRes(8), 0.0) << onX[7];
        EXPECT_EQ(on.DFFITS(8), 0.0) << onX[7];
    }
    // Leverage 1: its residual and the error of it are 0.
    const ResidueDiagnostics one = leastSquaresDiagnostics({1, 1, 1, 3}, {0, 2, 0, 5}, true);
    EXPECT_EQ(one.Residue(4), 0.0);
    EXPECT_EQ(one.SEr(4), 0.0);
    EXPECT_EQ(one.h(4), 1.0);
}
