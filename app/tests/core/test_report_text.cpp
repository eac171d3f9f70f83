// The decimals a number field shows, decided from the value's size and the
// field's width and decimals (shownDecimals), against what the formatter
// prints: the places after the point of F(value, width, decimals).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/report_text.hpp"

namespace {

// The places after the point of a printed field; -1 for "n/a".
int placesOf(const QString& printed)
{
    const QString text = printed.trimmed();
    if (text == QLatin1String("n/a"))
        return -1;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : static_cast<int>(text.size() - dot - 1);
}

TEST(ReportText, TheDecimalsAFieldShows)
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        NumberField field;
        int decimals;   // what the field shows
    };
    const Case cases[] = {
        {0.0, EstimateField, 5},
        {-0.000004, EstimateField, 5},   // prints 0.00000, no sign
        {-0.000006, EstimateField, 5},   // -0.00001
        {9999.99999, EstimateField, 5},
        {9999.999994, EstimateField, 5},
        {9999.999996, EstimateField, 4},   // 10000.00000 would take 11 places
        {-999.999994, EstimateField, 5},
        {-999.999996, EstimateField, 4},
        {12345.678, EstimateField, 4},
        {-12345.678, EstimateField, 3},
        {99999.99996, EstimateField, 3},   // at four places 100000.0000, a digit more
        {123456789.4, EstimateField, 0},
        {9999999999.4, EstimateField, 0},
        {9999999999.6, EstimateField, -1},
        {-999999999.4, EstimateField, 0},
        {-999999999.6, EstimateField, -1},
        {1e300, EstimateField, -1},
        {std::numeric_limits<double>::quiet_NaN(), EstimateField, -1},
        {Inf, EstimateField, -1},
        {2.5, NumberField{4, 2}, 2},
        {25.5, NumberField{4, 2}, 1},
        {-25.5, NumberField{4, 2}, 0},
        {0.125, NumberField{3, 5}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownDecimals(c.value, c.field), c.decimals) << c.value;
        EXPECT_EQ(placesOf(F(c.value, c.field.width, c.field.decimals)), c.decimals) << c.value;
        EXPECT_EQ(F(c.value, c.field), F(c.value, c.field.width, c.field.decimals)) << c.value;
        EXPECT_EQ(printedHalfUnit(c.value, c.field), c.decimals < 0 ? 0.0 : 0.5 * std::pow(10.0, -c.decimals))
            << c.value;
    }
}

} // namespace
