// The figures the report forms from the differences X - Y and the sums
// X + Y against exact arithmetic on the doubles as read: the deviation
// analysis, Kleijnen's and Bland and Altman's difference regressions and
// the paired t tests, on data where rounding those differences and sums to
// doubles loses digits the figures need (an intercept millions of spreads
// from the data, constant biases near 1e9 with a small spread, twelve-digit
// values at every pair of magnitudes from 1e-6 to 1e10) and on ordinary
// data. The cases and their exact values come from
// tools/oracles/exact_differences.py; each case runs through the
// evaluation with the sample dataset's options.
//
// A printed figure holds when it is the exact value to its printed digits
// (within half a unit of its last digit, and the rounding of the exact
// value to the double the table holds), or prints "n/a" where the exact
// value does not exist or does not fit its ten places even without
// decimals. The goodness-of-fit block of the deviations does not depend on
// where they lie.
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/dataset_file.hpp"
#include "section_run.hpp"

using namespace sectiontest;

namespace {

constexpr double Absent = std::numeric_limits<double>::quiet_NaN();

struct ExactFigure {
    const char* key;
    double value;   // Absent: none in exact arithmetic
};
struct DifferenceCase {
    const char* name;
    std::vector<const char*> x, y;
    std::vector<ExactFigure> figures;
};
#include "reference/exact_difference_cases.inc"

const QString kDiverse = QStringLiteral("DIVERSE MEASURE ANALYSES");
const QString kKleijnen =
    QStringLiteral("KLEIJNEN'S DIFFERENCE REGRESSION (Kleijnen, 1987; Kleijnen et al., 1996, 1998)");
const QString kBlandAltman = QStringLiteral("BLAND AND ALTMAN'S DIFFERENCE REGRESSION (Bland and Altman, 1986)");
const QString kDeviation = QStringLiteral("DEVIATION ANALYSIS");

// Where a figure is printed: its section, the label its line starts with
// and which number after the label it is.
struct Place {
    const char* key;
    const QString& section;
    const char* label;
    int index;
};
const Place kPlaces[] = {
    {"deviation a", kDeviation, "Estimate a ± SD", 0},
    {"deviation SD a", kDeviation, "Estimate a ± SD", 1},
    {"deviation b", kDeviation, "Estimate b ± SD", 0},
    {"deviation SD b", kDeviation, "Estimate b ± SD", 1},
    {"deviation t a", kDeviation, "H0: a = 0; T-value (P-value)", 0},
    {"deviation t b", kDeviation, "H0: b = 0; T-value (P-value)", 0},
    {"deviation r2", kDeviation, "r²", 0},
    {"deviation MSE", kDeviation, "MSE", 0},
    {"mean deviation", kDeviation, "Mean deviation", 0},
    {"variance deviation", kDeviation, "Variance deviation", 0},
    {"S deviation", kDeviation, "S deviation", 0},
    {"root of sum of deviation squared", kDeviation, "Root of sum of deviation squared", 0},
    {"Kleijnen a", kKleijnen, "Estimate ß0 ± SD", 0},
    {"Kleijnen SD a", kKleijnen, "Estimate ß0 ± SD", 1},
    {"Kleijnen b", kKleijnen, "Estimate ß1 ± SD", 0},
    {"Kleijnen SD b", kKleijnen, "Estimate ß1 ± SD", 1},
    {"Kleijnen t a", kKleijnen, "H0: ß0 = 0, T-value (P-value)", 0},
    {"Kleijnen t b", kKleijnen, "H0: ß1 = 0, T-value (P-value)", 0},
    {"Kleijnen F", kKleijnen, "H0: ß0 = 0 & ß1 = 0, F-value (P-value)", 0},
    {"Bland-Altman a", kBlandAltman, "Estimate ß0 ± SD", 0},
    {"Bland-Altman SD a", kBlandAltman, "Estimate ß0 ± SD", 1},
    {"Bland-Altman b", kBlandAltman, "Estimate ß1 ± SD", 0},
    {"Bland-Altman SD b", kBlandAltman, "Estimate ß1 ± SD", 1},
    {"Bland-Altman t a", kBlandAltman, "H0: ß0 = 0, T-value (P-value)", 0},
    {"Bland-Altman t b", kBlandAltman, "H0: ß1 = 0, T-value (P-value)", 0},
    // The same t twice: the paired test with the covariance term and the one
    // on the differences.
    {"paired t", kDiverse, "H0: MB = 0, T-value (paired w/cov.)", 0},
    {"paired t", kDiverse, "H0: MB = 0, T-value (paired diff.)", 0},
};

// The number (or "n/a") `index` after the colon that ends `label` on the
// first line of `lines` that starts with it; empty when there is none.
QString printedAt(const QStringList& lines, const QString& label, int index)
{
    static const QRegularExpression figure(QStringLiteral("n/a|-?\\d+(\\.\\d+)?"));
    for (const QString& line : lines) {
        if (!line.startsWith(label))
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'), label.size());
        QStringList v;
        for (const QRegularExpressionMatch& m : figure.globalMatch(line.mid(colon + 1)))
            v << m.captured();
        return v.value(index);
    }
    return QString();
}

std::string show(double v)
{
    char s[64];
    std::snprintf(s, sizeof s, "%.12g", v);
    return std::isnan(v) ? "none" : s;
}

// Why a printed figure is not its exact value, or "" when it is.
std::string judge(const QString& printed, double exact)
{
    if (printed.isEmpty())
        return "not printed";
    if (printed == QStringLiteral("n/a")) {
        char whole[400];
        const bool tooWide = std::snprintf(whole, sizeof whole, "%.0f", exact) > 10;
        return std::isnan(exact) || tooWide ? "" : "n/a where exact arithmetic gives " + show(exact);
    }
    if (std::isnan(exact))
        return "a number where exact arithmetic has none";
    const qsizetype point = printed.indexOf(QLatin1Char('.'));
    const double half = 0.5 * std::pow(10.0, point < 0 ? 0.0 : -static_cast<double>(printed.size() - point - 1));
    const double miss = std::fabs(printed.toDouble() - exact);
    if (miss <= half + std::numeric_limits<double>::epsilon() * std::fabs(exact))
        return "";
    return "off by " + show(printed.toDouble() - exact) + ", allowed " + show(half);
}

class ExactDifferences : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ExactDifferences, FiguresAreThoseOfExactArithmetic)
{
    const DifferenceCase& c = kDifferenceCases[GetParam()];
    static const EvaluationSettings settings = sampleSettings();
    ASSERT_TRUE(settings.sections.diverseMeasures && settings.sections.kleijnen && settings.sections.blandAltman
                && settings.sections.deviation);
    DataMatrix m(static_cast<int>(c.x.size()) + 1);
    for (std::size_t i = 0; i < c.x.size(); ++i) {
        m.setText(DataMatrix::ColX, static_cast<int>(i) + 1, QString::fromLatin1(c.x[i]));
        m.setText(DataMatrix::ColY, static_cast<int>(i) + 1, QString::fromLatin1(c.y[i]));
    }
    const QString report = run(m, [&](EvaluationSettings& s) { s = settings; }).report;

    for (const Place& p : kPlaces) {
        const auto f = std::find_if(c.figures.begin(), c.figures.end(),
                                    [&](const ExactFigure& e) { return std::string(e.key) == p.key; });
        ASSERT_NE(f, c.figures.end()) << "no exact value for " << p.key;
        const QString printed = printedAt(section(report, p.section), QString::fromUtf8(p.label), p.index);
        const std::string why = judge(printed, f->value);
        EXPECT_TRUE(why.empty()) << c.name << "\n  " << p.section.toStdString() << "\n  " << p.label << ": printed "
                                 << (printed.isEmpty() ? std::string("nothing") : printed.toStdString()) << ", exact "
                                 << show(f->value) << " (" << why << ")";
    }
}

// The goodness-of-fit block of the deviations does not depend on where
// they lie: deviations near -1e10 print the block of the same deviations
// near 1, 1e10 + 1 closer to 0. X = 1 + k 2^-30 and Y = c + e / 128 are
// doubles; X - Y is one for c = 0 and needs 64 bits for c = 1e10, where a
// double would round it by up to 2^-20 (about 1e-6) against a spread of
// 0.03. Shapiro-Wilk's W of the deviations is R's shapiro.test of them.
TEST(DeviationGoodnessOfFit, BlockDoesNotDependOnWhereTheDeviationsLie)
{
    const double k[] = {-40211311, 27765217, -3355443, 61203451, -52428800, 12582912,
                        45088768,  -19922944, 8388607, -61865984, 33554431, -1048577};
    const double e[] = {0, 4, -4, 2, -6, 1, 5, -3, 3, -1, 6, -2};
    static const EvaluationSettings settings = sampleSettings();
    const auto block = [&](double c) {
        DataMatrix m(static_cast<int>(std::size(k)) + 1);
        for (std::size_t i = 0; i < std::size(k); ++i) {
            m.setNumber(DataMatrix::ColX, static_cast<int>(i) + 1, 1 + std::ldexp(k[i], -30));
            m.setNumber(DataMatrix::ColY, static_cast<int>(i) + 1, c + e[i] / 128);
        }
        const QStringList lines = section(run(m, [&](EvaluationSettings& s) { s = settings; }).report, kDeviation);
        return lines.mid(lines.indexOf(QStringLiteral("Goodness-of-Fit Analyses (Davis and Stephens, 1989)")));
    };
    const QStringList near = block(0), far = block(1e10);
    ASSERT_GE(near.size(), 8);
    EXPECT_EQ(far, near);
    EXPECT_EQ(printedAt(near, QStringLiteral("Shapiro-Wilk's W statistic"), 0), QStringLiteral("0.97314"));
    EXPECT_EQ(printedAt(near, QStringLiteral("Shapiro-Wilk's W statistic"), 1), QStringLiteral("0.9407"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactDifferences, ::testing::Range(std::size_t{0}, std::size(kDifferenceCases)),
                         [](const ::testing::TestParamInfo<std::size_t>& testInfo) {
                             return std::to_string(testInfo.param) + "_"
                                    + testNameOf(kDifferenceCases[testInfo.param].name);
                         });

} // namespace
