// Zero within rounding: values that are one value, or lie on one line, in
// exact arithmetic are so within the rounding of their decimals; small but
// real spreads stay spreads, for ten values as for a hundred thousand.
//
// The data are decimals turned into doubles as a file's are (the nearest
// double, strtod). Whether they are one value or on one line in exact
// arithmetic is known from how they are written: 5.60 twenty times is one
// value, y + 1.00 written with two decimals lies on the line of slope 1
// (R confirms the whole-number twins: var(rep(560, 20)) is 0, cor() of a
// constant column is NA, tools/oracles/zero_spreads.R).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SumtrixLib/Rounding.hpp"
#include "rounding_bounds.hpp"
#include "test_support.hpp"

using namespace SumtrixLib;
using namespace SumtrixLib::test_support;

namespace {

// Twenty observations with two decimals, as a user types them.
const std::vector<double> kObserved = {5.27, 4.06, 7.56, 3.51, 6.75, 5.56, 3.41, 6.55, 3.26, 6.04,
                                       3.49, 3.63, 5.97, 8.79, 3.87, 4.56, 7.39, 9.63, 7.04, 5.78};

// v written with `decimals` decimals and read back.
double decimal(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return std::strtod(text, nullptr);
}

std::vector<double> column(std::size_t n, const std::function<double(std::size_t)>& value)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = value(i);
    return v;
}

// A spread of about `spread` around `level`, written with enough decimals.
std::vector<double> spreadAround(std::size_t n, double level, double spread, int decimals)
{
    return column(n, [&](std::size_t i) { return decimal(level + spread * kObserved[i % 20], decimals); });
}

LineWithinRounding lineOf(const std::vector<double>& x, const std::vector<double>& y)
{
    const BoundedArray<double> bx = base1(x), by = base1(y);
    return lineWithinRounding(bx, by, static_cast<std::int64_t>(x.size()));
}

} // namespace

TEST(Rounding, OneValueWithinRounding)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        bool oneValue;
    };
    const double fiveSix = decimal(5.6, 2);
    const Case cases[] = {
        {"twenty values 5.60", std::vector<double>(20, fiveSix), true},
        {"twenty values 4", std::vector<double>(20, 4.0), true},
        {"100,000 values 0.1", std::vector<double>(100000, 0.1), true},
        {"5.60 and its neighbouring double", {fiveSix, std::nextafter(fiveSix, 6.0), fiveSix}, true},
        {"5.60 and 5.61", {fiveSix, decimal(5.61, 2), fiveSix}, false},
        {"the observations", kObserved, false},
        // Small real spreads stay spreads, however many values there are.
        {"near 1e-13, spread 1e-15", spreadAround(20, 1e-13, 1e-16, 20), false},
        {"near 1e9, spread 1e-3", spreadAround(20, 1e9, 1e-4, 4), false},
        {"100,000 values near 1e9, spread 1e-3", spreadAround(100000, 1e9, 1e-4, 4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oneValueWithinRounding(base1(c.values), static_cast<std::int64_t>(c.values.size())), c.oneValue)
            << c.what;
}

TEST(Rounding, DifferencesOfDecimals)
{
    // X - Y of each row, formed from both: one value (a constant bias)
    // within the rounding of |X| + |Y|, and that value zero or not.
    struct Case {
        const char* what;
        std::function<double(double)> x, y;   // of an observation
        bool oneValue, zero;
    };
    const auto same = [](double v) { return v; };
    const Case cases[] = {
        {"X = Y + 1.00", [](double v) { return decimal(v + 1, 2); }, same, true, false},
        {"X = Y", same, same, true, true},
        {"X = Y + 0.01", [](double v) { return decimal(v + 0.01, 2); }, same, true, false},
        {"X = Y + 1.00 near 1e9", [](double v) { return decimal(1e9 + v + 1, 2); },
         [](double v) { return decimal(1e9 + v, 2); }, true, false},
        {"X = 2 Y", [](double v) { return decimal(2 * v, 2); }, same, false, false},
        // A bias of 1e-3 near 1e9 that varies by 6e-4 between the rows.
        {"X = Y + 1e-3 + 1e-4 Y near 1e9", [](double v) { return decimal(1e9 + v + 1e-3 + 1e-4 * v, 7); },
         [](double v) { return decimal(1e9 + v, 7); }, false, false},
    };
    for (const Case& c : cases) {
        const std::vector<double> x = column(20, [&](std::size_t i) { return c.x(kObserved[i]); });
        const std::vector<double> y = column(20, [&](std::size_t i) { return c.y(kObserved[i]); });
        const RoundingInterval d = commonValue(
            20, [&](std::int64_t i) { return x[i - 1] - y[i - 1]; },
            [&](std::int64_t i) { return std::fabs(x[i - 1]) + std::fabs(y[i - 1]); });
        EXPECT_EQ(!d.empty(), c.oneValue) << c.what;
        EXPECT_EQ(d.holds(0), c.zero) << c.what;
    }
}

TEST(Rounding, LinesWithinRounding)
{
    struct Case {
        const char* what;
        std::vector<double> x, y;
        bool vertical, exact;
        double slope, intercept;   // values an exact line allows (NaN: not checked)
        double notSlope, notIntercept;   // values it does not allow
    };
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double>& y = kObserved;
    const auto of = [&](const std::function<double(double)>& f) {
        return column(y.size(), [&](std::size_t i) { return f(y[i]); });
    };
    const std::vector<double> big = column(100000, [](std::size_t i) { return decimal(0.01 * double(i % 9973), 2); });
    const Case cases[] = {
        // Y on X = Y + 1.00: Y = X - 1.
        {"X = Y + 1.00", of([](double v) { return decimal(v + 1, 2); }), y, false, true, 1, -1, 0.99, 0},
        {"X = 2 Y + 1.00", of([](double v) { return decimal(2 * v + 1, 2); }), y, false, true, 0.5, -0.5, 1, 0},
        {"Y = 3.3 X through the origin", y, of([](double v) { return decimal(3.3 * v, 4); }), false, true, 3.3, 0, 1,
         0.001},
        {"constant Y 5.60", y, std::vector<double>(20, decimal(5.6, 2)), false, true, 0, 5.6, 1e-9, 5.6001},
        {"constant X 5.60", std::vector<double>(20, decimal(5.6, 2)), y, true, false, NaN, NaN, NaN, NaN},
        {"the scatter of two columns", y, of([](double v) { return decimal(std::fmod(v * 7.3, 4.1), 2); }), false,
         false, NaN, NaN, NaN, NaN},
        // Small real residuals are no line: 1e-10 about the line X - 1.
        {"Y = X - 1 + 1e-10 (-1)^i", of([](double v) { return v + 1; }),
         column(20, [&](std::size_t i) { return y[i] + (i % 2 ? 1e-10 : -1e-10); }), false, false, NaN, NaN, NaN,
         NaN},
        // Near 1e9 the rounding of the slope leaves the intercept at x = 0,
        // 1e9 away, open by some thousands.
        {"Y = X + 0.5 near 1e9", of([](double v) { return decimal(1e9 + v, 3); }),
         of([](double v) { return decimal(1e9 + v + 0.5, 3); }), false, true, 1, 0.5, 1.001, 1e5},
        {"Y = X + 0.5 near 1e9, scatter 1e-3", of([](double v) { return decimal(1e9 + v, 3); }),
         column(20, [&](std::size_t i) { return decimal(1e9 + y[i] + 0.5 + 1e-3 * (i % 3), 3); }), false, false, NaN,
         NaN, NaN, NaN},
        {"100,000 points on Y = 0.3 X + 0.7", big,
         column(big.size(), [&](std::size_t i) { return decimal(0.3 * big[i] + 0.7, 3); }), false, true, 0.3, 0.7, 0.3001,
         0.7001},
    };
    for (const Case& c : cases) {
        const LineWithinRounding line = lineOf(c.x, c.y);
        EXPECT_EQ(line.vertical, c.vertical) << c.what;
        EXPECT_EQ(line.exact, c.exact) << c.what;
        if (!std::isnan(c.slope)) {
            EXPECT_TRUE(line.allowsSlope(c.slope)) << c.what << ": slope " << line.leastSquaresSlope;
            EXPECT_FALSE(line.allowsSlope(c.notSlope)) << c.what;
            EXPECT_TRUE(line.allowsIntercept(c.intercept)) << c.what << ": " << line.values.low;
            EXPECT_FALSE(line.allowsIntercept(c.notIntercept)) << c.what;
        }
        if (!c.exact) {
            EXPECT_FALSE(line.allowsSlope(line.leastSquaresSlope)) << c.what;
            EXPECT_FALSE(line.allowsIntercept(0)) << c.what;
        }
    }
}

TEST(Rounding, ValuesBeyondTheDoubleRangeAreNoEvidence)
{
    // A difference that overflows, or any infinite value, says nothing of a
    // spread: the values are not one value.
    RoundingInterval r;
    r.add(1.0, 0.5);
    EXPECT_FALSE(r.empty());
    r.add(std::numeric_limits<double>::infinity(), 0.0);
    EXPECT_TRUE(r.empty());
    EXPECT_FALSE(r.holds(1.0));
    const std::vector<double> huge(5, std::numeric_limits<double>::max());
    const std::vector<double> minusHuge(5, -std::numeric_limits<double>::max());
    EXPECT_TRUE(commonValue(
                    5, [&](std::int64_t i) { return huge[i - 1] - minusHuge[i - 1]; }, [](std::int64_t) { return 1.0; })
                    .empty());
}

TEST(Rounding, TestsWithoutSpread)
{
    // A difference that is certain: t or F infinite with its sign and P 0
    // (in R, 2 * pt(-abs(d / 0), df) is 0); a difference that is zero too:
    // 0 / 0, no statistic and no P (R: NaN).
    struct Case {
        double difference;
        bool differenceIsZero;
        double statistic, P;
    };
    constexpr double Inf = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {2.5, false, Inf, 0}, {-1, false, -Inf, 0}, {0, true, NaN, NaN}, {1e-17, true, NaN, NaN}, {NaN, false, NaN, NaN},
    };
    for (const Case& c : cases) {
        const TestResult t = testWithoutSpread(c.difference, c.differenceIsZero);
        if (std::isnan(c.statistic)) {
            EXPECT_TRUE(std::isnan(t.statistic) && std::isnan(t.P)) << c.difference;
        } else {
            EXPECT_EQ(t.statistic, c.statistic) << c.difference;
            EXPECT_EQ(t.P, c.P) << c.difference;
        }
    }
}

TEST(Rounding, AResidualWithinRoundingIsZero)
{
    // A value formed in a few steps from terms of size T is zero within
    // 4 u T: the rounding of the values as read and of the steps.
    constexpr double U = std::numeric_limits<double>::epsilon() / 2;
    EXPECT_TRUE(zeroWithinRounding(0.0, 0.0));
    EXPECT_TRUE(zeroWithinRounding(4 * U * 10, 10));
    EXPECT_FALSE(zeroWithinRounding(5 * U * 10, 10));
    // 8.56 - (7.56 + 1) rounds to 8.9e-16, an eps of 8.56.
    const double residual = decimal(8.56, 2) - (decimal(7.56, 2) + 1);
    EXPECT_NE(residual, 0.0);
    EXPECT_TRUE(zeroWithinRounding(residual, 8.56 + 7.56 + 1));
    EXPECT_FALSE(zeroWithinRounding(1e-12, 8.56 + 7.56 + 1));
}

TEST(Rounding, ScatterBeyondTheRoundingOfTheValuesIsNoLine)
{
    // y = 1e6 (x - 1e8) + 5000 at x = 1e8 + k/1000: reading x moves
    // y - b x by up to u |b x|, about 0.011. Written exactly the points lie
    // on the line; a scatter of a few times that is scatter. So are values
    // written with fifteen digits that spread by 1e-13, whose differences
    // take both signs: neither a line nor a constant bias.
    const auto steep = [](double scatter) {
        std::vector<double> x, y;
        for (int k = 0; k < 10; ++k) {
            x.push_back(decimal(1e8 + k / 1000.0, 3));
            y.push_back(decimal(1e6 * k / 1000.0 + 5000 + scatter * (k % 2 ? -1 : 1), 2));
        }
        return std::pair{x, y};
    };
    struct Case {
        const char* what;
        std::pair<std::vector<double>, std::vector<double>> points;
        bool exact;
    };
    const std::vector<double> fifteenX = {9.87654321012340, 9.87654321012349, 9.87654321012342,
                                          9.87654321012347, 9.87654321012341, 9.87654321012345};
    const std::vector<double> fifteenY = {9.87654321012343, 9.87654321012341, 9.87654321012348,
                                          9.87654321012340, 9.87654321012346, 9.87654321012344};
    const Case cases[] = {
        {"steep line, exact", steep(0), true},
        {"steep line, scatter 0.03", steep(0.03), false},
        {"steep line, scatter 0.11", steep(0.11), false},
        {"fifteen digits", {fifteenX, fifteenY}, false},
        {"fifteen digits, Y on Y", {fifteenY, fifteenY}, true},
    };
    for (const Case& c : cases) {
        const auto& [x, y] = c.points;
        const LineWithinRounding line = lineOf(x, y);
        EXPECT_EQ(line.exact, c.exact) << c.what;
        EXPECT_FALSE(line.vertical) << c.what;
    }
    const RoundingInterval d = commonDifference(6, base1(fifteenX), base1(fifteenY));
    EXPECT_TRUE(d.empty());
    EXPECT_FALSE(oneValueWithinRounding(base1(fifteenX), 6));
}

TEST(Rounding, TheEndsOfTheDoubleRange)
{
    // The same shapes at every scale: a line scaled by a power of ten is
    // still a line, scatter still scatter, equal values one value, and a
    // bound never overflows where the values are finite.
    const std::vector<double> base = {-1.7, -0.3, 0.0, 0.9, 1.7};
    const std::vector<double> scatter = {-1.6, -0.35, 0.05, 0.85, 1.72};
    for (double scale : {1e-320, 1e-300, 1e-150, 1.0, 1e150, 1e300, 1e308}) {
        std::vector<double> x, y, z;
        for (std::size_t i = 0; i < base.size(); ++i) {
            x.push_back(base[i] * scale);
            y.push_back(scatter[i] * scale);
        }
        const bool subnormal = scale < 1e-307;
        EXPECT_TRUE(lineOf(x, x).exact) << scale;
        if (!subnormal) {
            EXPECT_FALSE(lineOf(x, y).exact) << scale;
        }
        EXPECT_TRUE(lineOf(x, x).allowsSlope(1)) << scale;
        EXPECT_TRUE(lineOf(x, x).allowsIntercept(0)) << scale;
        const RoundingInterval same = commonDifference(5, base1(x), base1(x));
        EXPECT_TRUE(same.holds(0)) << scale;
        EXPECT_TRUE(oneValueWithinRounding(base1(std::vector<double>(5, 1.7 * scale)), 5)) << scale;
        EXPECT_FALSE(oneValueWithinRounding(base1(x), 5)) << scale;
    }
    // The largest doubles: X = Y at -max, 0 and max have no bias at all.
    const double big = std::numeric_limits<double>::max();
    const std::vector<double> ends = {-big, 0.0, big};
    EXPECT_TRUE(commonDifference(3, base1(ends), base1(ends)).holds(0));
    EXPECT_TRUE(lineOf(ends, ends).exact);
}

TEST(Rounding, ShortestDecimalsWithin)
{
    // The decimals a user most likely typed among those rounding cannot
    // tell apart: fewest significant digits first, of one length the one
    // nearest the middle; 0 whenever the interval holds it.
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    struct Case {
        double low, high;
        std::vector<double> first;   // the first candidates, in order; empty: none
    };
    const Case cases[] = {
        {0.2499996, 0.2500004, {0.25}},
        {-0.2500003, -0.2499997, {-0.25}},
        {-0.6, 0.6, {0.0}},
        {0.95, 1.05, {1.0}},
        {0.2, 2.4, {1.0, 2.0, 1.3}},
        {999999.99, 1000000.01, {1e6}},
        {-99999999995000.02, -99999999994999.98, {-99999999995000.0}},
        {0.06499999, 0.06500001, {0.065}},
        {2345.67799999, 2345.67800001, {2345.678}},
        {decimal(1e-322, 330), decimal(2.5e-322, 330), {decimal(2e-322, 330)}},
        // 1/3 within a few units of its last place: no decimal of fifteen
        // digits or fewer.
        {0.33333333333333326, 0.3333333333333334, {}},
        {1.0, 0.5, {}},
        {NaN, 1.0, {}},
        {0.0, Inf, {}},
    };
    for (const Case& c : cases) {
        const std::vector<ShortDecimal> got =
            shortDecimalsWithin(c.low, c.high, c.first.size() + (c.first.empty() ? 1 : 0));
        ASSERT_EQ(got.size(), c.first.size()) << c.low << " " << c.high;
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(got[k].value, c.first[k]) << c.low << " " << c.high << " #" << k;
        const double shortest = shortestDecimalWithin(c.low, c.high);
        EXPECT_TRUE(c.first.empty() ? std::isnan(shortest) : shortest == c.first.front()) << c.low;
    }

    // An interval defines its shortest decimal only where the digits it
    // resolves beyond that decimal's last one, three or more, all came out
    // 0; 0 where the interval is narrow beside the values' size.
    const struct {
        double low, high, magnitude, defined;   // NaN: none
    } defined[] = {
        {0.9999999, 1.0000001, 1, 1.0},
        {1234562.4, 1234573.4, 1e6, NaN},
        {-0.2500003, -0.2499997, 1.7e9, -0.25},
        {0.2499, 0.2501, 1, NaN},
        {-1e6, 1e6, 1e22, 0.0},
        {-1e6, 1e6, 1e8, NaN},
    };
    for (const auto& d : defined) {
        const double got = definedDecimalWithin(d.low, d.high, d.magnitude);
        EXPECT_TRUE(std::isnan(d.defined) ? std::isnan(got) : got == d.defined) << d.low << " " << d.high << ": " << got;
    }
}

TEST(Rounding, ThePowerOfTwoThatScalesValues)
{
    // One rule: values whose largest magnitude lies in [2^low, 2^high] stay;
    // larger ones come down to [2^(high - 1), 2^high), smaller ones up to
    // [1, 2); zeros and values that are not finite are not scaled. A power
    // can be bounded so that other values stay below 2^high.
    constexpr double Inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        double largest;
        int low, high;
        double scaledLow, scaledHigh;   // where largest times 2^power lies; 0, 0: not scaled
    };
    const Case cases[] = {
        {1.0, -128, 128, 0, 0},
        {0x1p128, -128, 128, 0, 0},
        {0x1p-128, -128, 128, 0, 0},
        {0x1.8p128, -128, 128, 0x1p127, 0x1p128},
        {1.7e308, -128, 128, 0x1p127, 0x1p128},
        {1e-300, -128, 128, 1, 2},
        {tiny, -128, 128, 1, 2},
        {3e-15, -40, 128, 1, 2},
        {1e-11, -40, 128, 0, 0},
        {0.0, -128, 128, 0, 0},
        {Inf, -128, 128, 0, 0},
    };
    for (const Case& c : cases) {
        const int p = powerOfTwoInto(c.largest, c.low, c.high);
        if (c.scaledHigh == 0) {
            EXPECT_EQ(p, 0) << c.largest;
            continue;
        }
        const double scaled = std::ldexp(c.largest, p);
        EXPECT_TRUE(c.scaledLow <= scaled && scaled < c.scaledHigh) << c.largest << " times 2^" << p;
    }
    EXPECT_EQ(sumScaleFor(1e-300), powerOfTwoInto(1e-300, SumRangeLow, SumRangeHigh));
    EXPECT_EQ(powerOfTwoHeadroom(1.0, 500), 499);
    EXPECT_EQ(powerOfTwoHeadroom(0x1p200, 500), 299);
    const PowerOfTwoScale scale{-1000};
    EXPECT_EQ(scale.asRead(scale.scaled(3.5)), 3.5);
    EXPECT_EQ(scale.asRead(1.0, 2), Inf);   // 2^2000
    EXPECT_EQ(scale.asRead(0x1p-1000, 1), 1.0);
    EXPECT_EQ(PowerOfTwoScale{}.asRead(7.25, 4), 7.25);
}

TEST(Rounding, TheLineTheDecimalsDefine)
{
    // Points on an exact line have the line their decimals define: the
    // shortest decimal slope for which one intercept lies within rounding
    // of every point, and the shortest decimal among those intercepts. Far
    // from zero the least-squares intercept carries the slope's rounding
    // times the mean of x (about 0.6 for X = Y + 0.25 near 1.7e9), and the
    // intercept 0 lay within it.
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const auto near = [](double level, double step, int decimals, std::size_t n) {
        return column(n, [&](std::size_t i) { return decimal(level + step * double((i * 37) % 101), decimals); });
    };
    const auto of = [](const std::vector<double>& v, const std::function<double(double)>& f) {
        return column(v.size(), [&](std::size_t i) { return f(v[i]); });
    };
    const std::vector<double> epoch = near(1702368000, 7.31, 2, 50), money = near(100000001, 0.09, 2, 30),
                              yNear1e8 = near(1e8, 0.11, 2, 20), small = near(100, 3.7, 2, 25),
                              thirds = column(20, [](std::size_t i) { return 3.0 * double(i + 1); });
    struct Case {
        const char* what;
        std::vector<double> x, y;
        double slope, intercept;   // NaN: no decimal line
        bool slopeIsDefinedDecimal;
    };
    const Case cases[] = {
        // The worked example of Rounding.hpp.
        {"Y = 2 X + 0.13, three points", {1.25, 2.5, 3.75}, {2.63, 5.13, 7.63}, 2, 0.13, true},
        {"X = Y + 0.25 near 1.7e9", of(epoch, [](double v) { return decimal(v + 0.25, 2); }), epoch, 1, -0.25, true},
        {"X = Y + 0.07 near 1e8", of(money, [](double v) { return decimal(v + 0.07, 2); }), money, 1, -0.07, true},
        {"X = 2 Y + 0.13 near 1e8", of(yNear1e8, [](double v) { return decimal(2 * v + 0.13, 2); }), yNear1e8, 0.5,
         -0.065, true},
        {"Y = 2345.678 X + 3000", small, of(small, [](double v) { return decimal(2345.678 * v + 3000, 5); }),
         2345.678, 3000, true},
        {"constant Y 5.60", small, std::vector<double>(small.size(), 5.6), 0, 5.6, true},
        {"Y = X / 3", thirds, column(20, [](std::size_t i) { return double(i + 1); }), NaN, 0, false},
    };
    for (const Case& c : cases) {
        const LineWithinRounding line = lineOf(c.x, c.y);
        ASSERT_TRUE(line.exact) << c.what;
        EXPECT_EQ(line.slopeIsDefinedDecimal, c.slopeIsDefinedDecimal) << c.what;
        if (c.slopeIsDefinedDecimal) {
            EXPECT_EQ(line.exactSlope, c.slope) << c.what;
        }
        EXPECT_EQ(line.exactIntercept, c.intercept) << c.what;
        EXPECT_TRUE(line.allowsIntercept(c.intercept)) << c.what;
        EXPECT_EQ(line.allowsIntercept(0), c.intercept == 0) << c.what;
        // The points fix the line as closely as their own rounding.
        EXPECT_LE(line.exactInterceptRounding(), 8 * UnitRoundoff * (1.8e9 + std::fabs(c.intercept))) << c.what;
    }
}

TEST(Rounding, AFarPointMakesNoLineOfNearPointsThatScatter)
{
    // Near points 1e-3 off a line beside one point at 1e13: the far point
    // makes the slope's rounding, times the near points' distance from the
    // mean of x, some 2e-3 at every near point, but no line passes within
    // rounding of the near points. Written on the line they are one.
    const std::vector<int> e = {-1, 1, -1, 1, -1, 1, 1, -1, 1, -1, -1, -1, 1, 1};
    std::vector<double> x, y, onLine;
    for (std::size_t k = 0; k < e.size(); ++k) {
        x.push_back(decimal(1.37 + double(k), 2));
        y.push_back(decimal(2.5 + 3.25 * x.back() + 0.001 * e[k], 4));
        onLine.push_back(decimal(2.5 + 3.25 * x.back(), 4));
    }
    x.push_back(1e13);
    y.push_back(32500000000002.5);
    onLine.push_back(32500000000002.5);
    EXPECT_FALSE(lineOf(x, y).exact);
    const LineWithinRounding line = lineOf(x, onLine);
    EXPECT_TRUE(line.exact);
    EXPECT_EQ(line.exactSlope, 3.25);
    EXPECT_EQ(line.exactIntercept, 2.5);
}
