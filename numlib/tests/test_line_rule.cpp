// The rule that decides whether points typed in decimals lie on one
// straight line within the rounding of their values, and which line
// (lineWithinRounding, numlib/src/line_within_rounding.cpp): one row for
// each stage and constant of the rule, a dataset that the rule decides
// wrongly without it.
//
// The rows and what each must give come from tools/oracles/line_rule.py,
// in exact arithmetic: the line of the decimals as typed, the slopes and
// intercepts of every line that passes within the values' rounding of the
// points (or that none does), and the slope's rounding as the rule derives
// it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SumtrixLib/Rounding.hpp"

using namespace SumtrixLib;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct RuleCase {
    const char* name;
    const char* guards;   // the stage or constant the row guards
    std::vector<const char*> x, y;
    bool exact;
    const char* slope;       // the decimal slope the points define ("": none)
    const char* intercept;   // the decimal intercept they define ("": none)
    double slopeRounding;    // the least-squares slope's rounding
    std::vector<double> slopes, intercepts;   // of lines within rounding of every point
    double interceptRoundingAtMost;           // NaN: not checked
    bool shortestIntercept;                   // the intercept is the shortest decimal within its rounding
};
#include "reference/line_rule_cases.inc"

std::vector<double> read(const std::vector<const char*>& texts)
{
    std::vector<double> v;
    for (const char* t : texts)
        v.push_back(std::strtod(t, nullptr));
    return v;
}

// Whether v is a decimal of at most fifteen significant digits.
bool shortDecimal(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", v);
    return std::strtod(text, nullptr) == v;
}

std::string testName(const RuleCase& c, std::size_t index)
{
    std::string s = std::to_string(index) + "_";
    for (const char* p = c.name; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)))
            s += *p;
        else if (s.back() != '_')
            s += '_';
    }
    while (s.back() == '_')
        s.pop_back();
    return s;
}

class LineRule : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LineRule, DecidesTheLine)
{
    const RuleCase& c = kRuleCases[GetParam()];
    SCOPED_TRACE(std::string(c.name) + " (" + c.guards + ")");
    const std::vector<double> x = read(c.x), y = read(c.y);
    const LineWithinRounding line = lineWithinRounding(RoundedPoints{x, y});

    EXPECT_FALSE(line.vertical);
    EXPECT_NEAR(line.leastSquaresSlopeRounding, c.slopeRounding, 1e-9 * c.slopeRounding);
    ASSERT_EQ(line.exact, c.exact);
    if (!c.exact) {
        EXPECT_FALSE(line.allowsSlope(line.leastSquaresSlope));
        return;
    }
    if (*c.slope) {
        EXPECT_TRUE(line.slopeIsDefinedDecimal);
        EXPECT_EQ(line.exactSlope, std::strtod(c.slope, nullptr));
    } else {
        EXPECT_FALSE(line.slopeIsDefinedDecimal) << "slope " << line.exactSlope;
    }
    if (*c.intercept) {
        EXPECT_TRUE(line.interceptIsDefinedDecimal);
        EXPECT_EQ(line.exactIntercept, std::strtod(c.intercept, nullptr));
    } else {
        EXPECT_FALSE(line.interceptIsDefinedDecimal) << "intercept " << line.exactIntercept;
    }
    if (c.shortestIntercept) {
        EXPECT_TRUE(shortDecimal(line.exactIntercept)) << line.exactIntercept;
    }
    for (double s : c.slopes)
        EXPECT_TRUE(line.allowsSlope(s)) << "slope " << s << " of a line within rounding, not in [" << line.slopes.low
                                         << ", " << line.slopes.high << "]";
    for (double a : c.intercepts)
        EXPECT_TRUE(line.allowsIntercept(a)) << "intercept " << a << " of a line within rounding, not in ["
                                             << line.intercepts.low << ", " << line.intercepts.high << "]";
    if (!std::isnan(c.interceptRoundingAtMost)) {
        EXPECT_LE(line.exactInterceptRounding(), c.interceptRoundingAtMost);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LineRule, ::testing::Range(std::size_t{0}, std::size(kRuleCases)),
                         [](const ::testing::TestParamInfo<std::size_t>& row) {
                             return testName(kRuleCases[row.param], row.param);
                         });

} // namespace
