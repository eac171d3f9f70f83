// Differences and sums of two columns formed exactly, and the mean, spread
// and least-squares line of such values, against exact rational arithmetic
// on the doubles (tools/oracles/exact_differences.py).
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "SumtrixLib/AccurateLine.hpp"
#include "SumtrixLib/Sumtrix.hpp"
#include "test_support.hpp"

using namespace SumtrixLib;
using namespace SumtrixLib::test_support;

namespace {

struct ExactDifferenceCase {
    const char* name;
    std::vector<double> x, y;
    double meanD, aboutMean, squares;
    double devA, devB, devSA, devSB, devSSE, devR2;
    double sumA, sumB, sumSA, sumSB, sumSSE, sumR2;
    double pairedT;
    // What forming each line in doubles leaves a, b, SD a, SD b and SSE.
    double devForming[5], sumForming[5];
};
#include "reference/exact_differences_cases.inc"

// Within 1e-13 of the exact value and `forming` besides.
void expectNear(double value, double exact, double forming, const char* what)
{
    EXPECT_NEAR(value, exact, 1e-13 * std::fabs(exact) + forming) << what;
}

} // namespace

// x - y and x + y as two doubles, the double nearest and what its rounding
// left, worked out by hand: the rest is exact where the nearest double is
// not.
TEST(ExactDifferences, TwoDoublesHoldTheWholeResult)
{
    const double big = 9007199254740992.0;   // 2^53: its neighbours are 2 apart
    const double tiny = std::ldexp(1.0, -60);
    struct Case {
        const char* name;
        double x, y;
        bool sum;
        double value, rest;
    } const cases[] = {
        {"a difference that is a double", 8000001.03, 8000000.0, false, 8000001.03 - 8000000.0, 0.0},
        {"2^53 - 0.5", big, 0.5, false, big, -0.5},
        {"2^53 + 1: a tie, to even", big, 1.0, true, big, 1.0},
        {"2^53 + 3: a tie, to even", big, 3.0, true, big + 4.0, -1.0},
        {"1 - 2^-60", 1.0, tiny, false, 1.0, -tiny},
        {"-2^-60 - 1", -tiny, 1.0, false, -1.0, -tiny},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExactValue v = c.sum ? exactSum(c.x, c.y) : exactDifference(c.x, c.y);
        EXPECT_EQ(v.value, c.value);
        EXPECT_EQ(v.rest, c.rest);
    }
    // Values of unlike size: value + rest is x - y, which a long double (64
    // bits of mantissa) holds whole for these two.
    const ExactValue v = exactDifference(8000001.03, 100000.012875);
    EXPECT_EQ(v.value, 8000001.03 - 100000.012875);
    EXPECT_NE(v.rest, 0.0);
    EXPECT_EQ(static_cast<long double>(v.value) + v.rest,
              static_cast<long double>(8000001.03) - static_cast<long double>(100000.012875));

    const double most = std::numeric_limits<double>::max();
    EXPECT_EQ(errorOf([&] { exactDifference(most, -most); }), ErrOverflow);
    EXPECT_EQ(errorOf([&] { exactSum(most, most); }), ErrOverflow);
}

// The mean, the spreads and both lines of the differences, and the paired t
// of the library's two tests, for data whose differences rounded to doubles
// lose digits that these need (an intercept 8e6 spreads from the data,
// constant biases near 1e9 with a small spread, twelve-digit values from
// 1e-6 to 1e10) and for ordinary data.
//
// Tolerances: 1e-13 of the value, a few u of each step that forms it; and
// for the lines the oracle's first-order bound of what forming them leaves
// (the deviations of exact values keep all but u^2 of the values: near
// 1e10, where a line of the differences on the sums fits to 1e-24 of them,
// that is 1e-9 of SSE).
TEST(ExactDifferences, SpreadLinesAndPairedTAreThoseOfExactArithmetic)
{
    Sumtrix s;
    for (const ExactDifferenceCase& c : kExactDifferenceCases) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<std::int32_t>(c.x.size());
        const BoundedArray<double> x = base1(c.x), y = base1(c.y);
        const std::vector<ExactValue> D = exactDifferences(x, y, n);

        const ExactSpread spread = exactSpread(D);
        expectNear(spread.mean.value + spread.mean.rest, c.meanD, 0, "mean of D");
        expectNear(spread.S, c.aboutMean, 0, "sum of squares about the mean");
        expectNear(spread.squares, c.squares, 0, "sum of squares");

        struct Line {
            const char* name;
            std::vector<ExactValue> abscissa;
            double a, b, sa, sb, sse, r2;
            const double* forming;
        } const lines[] = {
            {"D on x", exactValues(x, n), c.devA, c.devB, c.devSA, c.devSB, c.devSSE, c.devR2, c.devForming},
            {"D on x + y", exactSums(x, y, n), c.sumA, c.sumB, c.sumSA, c.sumSB, c.sumSSE, c.sumR2, c.sumForming},
        };
        for (const Line& l : lines) {
            SCOPED_TRACE(l.name);
            const ExactValuesLine line = exactValuesLine(l.abscissa, D);
            expectNear(line.intercept(), l.a, l.forming[0], "a");
            expectNear(line.slope(), l.b, l.forming[1], "b");
            expectNear(line.interceptSd(), l.sa, l.forming[2], "SD a");
            expectNear(line.slopeSd(), l.sb, l.forming[3], "SD b");
            expectNear(line.SSE, l.sse, l.forming[4], "SSE");
            expectNear(line.r2(), l.r2, 0, "r2");
        }

        for (auto test : {&Sumtrix::STAT_TTESTPaired, &Sumtrix::STAT_TTESTDiffPaired}) {
            double t = 0, p = 0;
            (s.*test)(y, n, x, n, t, p);
            expectNear(t, c.pairedT, 0, "paired t");
        }
    }
}

// What cannot be formed fails as the library's arithmetic does: no values,
// abscissas without spread, standard deviations without a degree of
// freedom (0 / 0). Abscissas that differ only in their rests spread.
TEST(ExactDifferences, FailuresOfTheLine)
{
    const std::vector<ExactValue> none;
    EXPECT_EQ(errorOf([&] { exactSpread(none); }), ErrDivisionByZero);
    EXPECT_EQ(errorOf([&] { exactValuesLine(none, none); }), ErrDivisionByZero);

    const std::vector<ExactValue> ys = {{1.0, 0.0}, {2.0, 0.0}, {4.0, 0.0}};
    const std::vector<ExactValue> same = {{2.0, 0.0}, {2.0, 0.0}, {2.0, 0.0}};
    EXPECT_EQ(errorOf([&] { exactValuesLine(same, ys); }), ErrOverflow);   // Sxy / Sxx = 0 / 0
    // x = 2, 2 + h, 2 with h = 2^-60: dx = -h/3, 2h/3, -h/3, Sxx = 2h²/3,
    // Sxy = -h/3, b = -1 / (2h) = -2^59.
    const std::vector<ExactValue> apart = {{2.0, 0.0}, {2.0, std::ldexp(1.0, -60)}, {2.0, 0.0}};
    EXPECT_NEAR(exactValuesLine(apart, ys).slope(), -std::ldexp(1.0, 59), 1e-14 * std::ldexp(1.0, 59));

    const std::vector<ExactValue> two = {{1.0, 0.0}, {2.0, 0.0}};
    const ExactValuesLine fitted = exactValuesLine(two, two);
    EXPECT_EQ(fitted.slope(), 1.0);
    EXPECT_EQ(fitted.intercept(), 0.0);
    EXPECT_EQ(errorOf([&] { fitted.interceptSd(); }), ErrOverflow);
    EXPECT_EQ(errorOf([&] { fitted.slopeSd(); }), ErrOverflow);
}
