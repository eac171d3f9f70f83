// Data at the ends of the double range. The sections form their sums of
// the values times a power of two (exact), so a figure without units is
// that of the same data near 1, and a figure in the data's units is the
// value at its scale: "n/a" where that is too wide for its cell or beyond
// the double range, 0 where it is below what the cell shows. Whether data
// at 1e-300 or at 1.7e308 give the report of the same data where no sum
// overflows or underflows (near 1e-30 or 1e30, within the plain path) is
// checked line by line; the figures without units are checked against
// the same data near 1.
#include <QStringList>

#include <cmath>
#include <string>
#include <vector>

#include "section_run.hpp"

using namespace sectiontest;

namespace {

// Every section, every column of the residue table, 20 sub-samples of 20 %.
void everything(EvaluationSettings& s)
{
    EvaluationSettings::Sections& t = s.sections;
    for (bool* b : {&t.parameterTests, &t.olsSls, &t.distribution, &t.moments, &t.robustStatistics,
                    &t.diverseMeasures, &t.index, &t.concordance, &t.generalizedCcc, &t.rank, &t.balance,
                    &t.orthogonalBalance, &t.msep, &t.msepBootstrap, &t.kleijnen, &t.blandAltman, &t.distance,
                    &t.weighedDeviance, &t.deviation, &t.residual, &t.residueRegression})
        *b = true;
    s.residueColumns.fill(true);
    s.bootstrapSubsamples = 20;
    s.bootstrapSizePercent = 20;
}

// The report of the pairs times `scale`, each product rounded to a double
// and written with 17 significant digits (the double itself), fitted by
// `method`.
QStringList reportLines(const std::vector<std::pair<double, double>>& pairs, double scale,
                        RegressionMethod method = RegressionMethod::LeastSquares)
{
    std::vector<std::string> texts;
    for (const auto& [x, y] : pairs)
        for (const double v : {x * scale, y * scale}) {
            char cell[40];
            std::snprintf(cell, sizeof cell, "%.17g", v);
            texts.emplace_back(cell);
        }
    std::vector<Row> rows;
    for (std::size_t i = 0; i < pairs.size(); ++i)
        rows.push_back({texts[2 * i].c_str(), texts[2 * i + 1].c_str()});
    const Tick tick = [method](EvaluationSettings& s) {
        everything(s);
        s.method = method;
    };
    QStringList lines = report(rows, tick).split(QStringLiteral("\r\n"));
    lines.removeFirst();   // the header's date line holds the file name only
    return lines;
}

// The crop-yield sample's 24 used rows, tenfold smaller so that the
// largest value times 1.7e308 is a double.
const std::vector<std::pair<double, double>> kSample = {
    {0.562, 0.594}, {0.620, 0.645}, {0.485, 0.441}, {0.740, 0.740}, {0.620, 0.585}, {0.815, 0.862},
    {0.390, 0.352}, {0.510, 0.585}, {0.705, 0.671}, {0.920, 0.894}, {0.675, 0.718}, {0.430, 0.496},
    {0.860, 0.821}, {0.595, 0.612}, {0.645, 0.688}, {0.335, 0.318}, {0.725, 0.766}, {0.540, 0.503},
    {0.895, 0.931}, {0.460, 0.441}, {0.690, 0.655}, {0.525, 0.570}, {0.765, 0.792}, {0.830, 0.805}};

// Lines of figures without units, compared with the same data near 1.
const char* const kUnitFree[] = {
    "Estimate b ± SD", "r²  ", "H0: r = 0", "H0: b = 1", "X Skewness", "X Kurtosis",
    "H0: VarY = VarX", "H0: MB = 0, T-value (same var.)", "H0: MB = 0, T-value (paired w/cov.)",
    "H0: MB = 0, T-value (paired diff.)", "MEF ", "CD ", "rc ± SE rc", "Gr ± SE Gr (~ rc)", "SQUARED distance",
    "ABSOLUTE distance to POWER 1.5", "Winsorized Squared distance", "Spearman's r", "Tau ", "Mann-Whitney",
};

} // namespace

TEST(DoubleRange, ScaledDataGiveTheReportOfTheSameDataInRange)
{
    const QStringList small = reportLines(kSample, 1e-30), large = reportLines(kSample, 1e30);
    const QStringList atOne = reportLines(kSample, 1);
    ASSERT_EQ(small.size(), large.size());
    for (const double scale : {1e-300, 1e-250, 1e-150, 1e150, 1e308, 1.7e308}) {
        SCOPED_TRACE(scale);
        const QStringList lines = reportLines(kSample, scale);
        const QStringList& in = scale < 1 ? small : large;
        ASSERT_EQ(lines.size(), in.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], in[i]) << "line " << i;
        for (const char* label : kUnitFree) {
            const QString l = QString::fromUtf8(label);
            EXPECT_FALSE(lineOf(lines.join(QStringLiteral("\r\n")), l).isEmpty()) << label;
            EXPECT_EQ(lineOf(lines.join(QStringLiteral("\r\n")), l), lineOf(atOne.join(QStringLiteral("\r\n")), l));
        }
    }
}

TEST(DoubleRange, TheMedianLineOfScaledDataIsThatOfTheSameDataInRange)
{
    // As above, fitted by the least-absolute-deviation line, whose chi² is
    // in the data's units squared: beyond the double range at 1e308, it
    // leaves no upper tail (Q 0.00001, as at 1e30), not "n/a".
    const RegressionMethod median = RegressionMethod::LeastAbsoluteDeviation;
    const QStringList small = reportLines(kSample, 1e-30, median), large = reportLines(kSample, 1e30, median);
    for (const double scale : {1e-300, 1e-150, 1e150, 1e308}) {
        SCOPED_TRACE(scale);
        const QStringList lines = reportLines(kSample, scale, median);
        const QStringList& in = scale < 1 ? small : large;
        ASSERT_EQ(lines.size(), in.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], in[i]) << "line " << i;
    }
}

TEST(DoubleRange, FiguresOfDataAtTheEnds)
{
    // {pairs, label, the line (or its start) printed}
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> pairs;
        std::vector<std::pair<const char*, const char*>> lines;
    };
    const std::vector<std::pair<double, double>> gccc = {
        {1e308, -1e308}, {-1e308, 1e308}, {1e308, 1e308}, {-1e308, -1e308}, {1.7976931348623157e308, 1e308},
        {5, 6}, {7, 8}};
    const Case cases[] = {
        // X = Y: every difference is 0, and no test has a spread; at
        // ordinary scale the same shape prints the same.
        {"X = Y at 1.7e308",
         {{-1.7e308, -1.7e308}, {0, 0}, {1.7e308, 1.7e308}},
         {{"H0: MB = 0, T-value (paired w/cov.)", "H0: MB = 0, T-value (paired w/cov.):        n/a (P =       n/a)"},
          {"H0: MB = 0, T-value (paired diff.)", "H0: MB = 0, T-value (paired diff.) :        n/a (P =       n/a)"},
          {"Mean Absolute Error", "Mean Absolute Error |Y - X| (MAE)  :    0.00000"},
          {"Maximum error", "Maximum error = Max|Y - X|         :    0.00000"},
          {"X Mean ", "X Mean     :    0.00000     Y Mean     :    0.00000"},
          {"X Min ", "X Min      :        n/a     Y Min      :        n/a"}}},
        // The small rows beside the largest double keep their digits: the
        // sums are formed of the data brought just within 2^128, not to 1,
        // where 3e-30 would vanish. Their ratios are 3, the first row's 1.
        {"small rows beside 1.7e308",
         {{1.7e308, 1.7e308}, {3e-30, 1e-30}, {3e-30, 1e-30}, {6e-30, 2e-30}},
         {{"Ave(X/Y)", "Ave(X/Y)     :    2.50000"}, {"SD(X/Y)", "SD(X/Y)      :    1.00000"}}},
        // Lin's rc of a near model with a point 1e12 away rounds to 1; its
        // z, whose standard error is of the size of rounding, is too wide
        // for its cell, never 0 with P = 1. Liao's Gr rounds to just above
        // 1: no Fisher z, and no standard error of it (1 - Gr^2 < 0 made
        // it negative).
        {"Lin's z beside a far point",
         {{1, 0.996}, {2, 2.004}, {3, 3.003}, {4, 3.996}, {5, 5.004}, {6, 5.997}, {7, 7.003}, {8, 7.996},
          {9, 9.004}, {10, 9.997}, {11, 11.009}, {1e12, 1e12}},
         {{"rc ± SE rc", "rc ± SE rc           :    1.00000 ±    0.00000"},
          {"Z-value (P-Value)    :", "Z-value (P-Value)    :        n/a (   0.00001 )"},
          {"Transformed Gr ± SE Gr", "Transformed Gr ± SE Gr              :        n/a ±        n/a"}}},
        // numpy: 0.262992 for the squared distance of the data scaled to 1.
        {"generalized concordance at 1e308",
         gccc,
         {{"SQUARED distance", "SQUARED distance                              0.26299"},
          {"ABSOLUTE distance  ", "ABSOLUTE distance                             0.16308"},
          {"ABSOLUTE distance to POWER 1.5", "ABSOLUTE distance to POWER 1.5                0.21839"},
          {"Winsorized Squared distance", "Winsorized Squared distance                   0.25728"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = reportLines(c.pairs, 1).join(QStringLiteral("\r\n"));
        for (const auto& [label, expected] : c.lines)
            EXPECT_TRUE(lineOf(text, QString::fromUtf8(label)).startsWith(QString::fromUtf8(expected)))
                << lineOf(text, QString::fromUtf8(label)).toStdString();
    }
    // The generalized concordance of those data is that of the same data
    // times 2^-1023, near 1 (an exact scaling).
    const QString scaled = reportLines(gccc, std::ldexp(1.0, -1023)).join(QStringLiteral("\r\n"));
    const QString asRead = reportLines(gccc, 1).join(QStringLiteral("\r\n"));
    for (const char* label : {"SQUARED distance", "ABSOLUTE distance to POWER 1.5", "Huber function", "rc ± SE rc"})
        EXPECT_EQ(lineOf(asRead, QString::fromUtf8(label)), lineOf(scaled, QString::fromUtf8(label)));
}

TEST(DoubleRange, ChartsOfDeviationsAndDifferencesHaveEveryPoint)
{
    // The charts of the deviations against the predictions and of the
    // differences against the sums and averages draw every row whose values
    // are finite: subnormal data and data at 1.7e308. There the sums are
    // beyond the double range, and Kleijnen's chart shows them halved, as
    // its axis says.
    const struct {
        const char* name;
        std::vector<Row> rows;
        const char* sumAxis;
    } cases[] = {
        {"subnormal", {{"1e-320", "2e-320"}, {"3e-320", "3.5e-320"}, {"5e-320", "4e-320"}, {"7e-320", "7.5e-320"}},
         "Summation"},
        {"1.7e308", {{"-1.7e308", "-1.7e308"}, {"0", "0"}, {"1.7e308", "1.7e308"}}, "Summation / 2"},
    };
    const QStringList titles = {QStringLiteral("Deviation vs Model-Predicted"), QStringLiteral("Kleijnen Analysis"),
                                QStringLiteral("Bland and Altman Analysis")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataMatrix m = sheet(c.rows);
        const EvaluationOutcome out = run(m, [](EvaluationSettings& s) {
            s.sections.residueRegression = true;
            s.sections.kleijnen = s.sections.blandAltman = true;
        });
        QStringList drawn;
        for (const RunRequest& r : out.requests) {
            const auto* chart = std::get_if<RunRequests::Chart>(&r);
            if (!chart || !titles.contains(chart->plot.TitleText))
                continue;
            SCOPED_TRACE(chart->plot.TitleText.toStdString());
            drawn << chart->plot.TitleText;
            int points = 0;
            for (int i = 1; i < chart->plot.PlotData.rows(); ++i) {
                const std::optional<double> x = chart->plot.PlotData.at(i, 1), y = chart->plot.PlotData.at(i, 3);
                points += x && y && std::isfinite(*x) && std::isfinite(*y);
            }
            EXPECT_EQ(points, static_cast<int>(c.rows.size()));
            if (chart->plot.TitleText == titles[1]) {
                EXPECT_EQ(chart->plot.AxisXTitle, QString::fromUtf8(c.sumAxis));
            }
        }
        drawn.sort();
        QStringList expected = titles;
        expected.sort();
        EXPECT_EQ(drawn, expected);
    }
}

TEST(DoubleRange, TheWeightedFitOfSmallStandardDeviations)
{
    // The weighted fit gives a point whose b² SDX² + SDY² is below 1e-30 the
    // largest weight, as if it had no error. The sample written times 1e-20
    // or 1e-30, SDs and all, fits as the sample does: the slope, chi² and
    // tests are the sample's (SDs near 1e-31 made a chi² of 0 and every
    // test P = 1).
    const char* const sd[] = {"0.31", "0.28", "0.35", "0.22", "0.40", "0.26", "0.44", "0.30"};
    const auto reportAt = [&](const std::string& times) {
        DataMatrix m(static_cast<int>(kSample.size()) + 1);
        for (std::size_t i = 0; i < kSample.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            const auto cell = [&](double v) { return QString::number(10 * v, 'f', 2) + QString::fromStdString(times); };
            m.setText(DataMatrix::ColX, r, cell(kSample[i].first));
            m.setText(DataMatrix::ColY, r, cell(kSample[i].second));
            m.setText(DataMatrix::ColSDX, r, QString::fromLatin1(sd[i % 8]) + QString::fromStdString(times));
            m.setText(DataMatrix::ColSDY, r, QString::fromLatin1(sd[(i + 3) % 8]) + QString::fromStdString(times));
        }
        return run(m, [](EvaluationSettings& s) {
                   s.method = RegressionMethod::WeightedLeastSquares;
                   s.sections.parameterTests = true;
               }).report;
    };
    const QString atOne = reportAt("");
    for (const std::string times : {"e-20", "e-30"}) {
        SCOPED_TRACE(times);
        const QString small = reportAt(times);
        for (const char* label : {"Estimate b ± SD", "Chi²  ", "H0: a = 0  ", "H0: b = 0", "H0: b = 1"}) {
            const QString l = QString::fromUtf8(label);
            EXPECT_FALSE(lineOf(atOne, l).isEmpty()) << label;
            EXPECT_EQ(lineOf(small, l), lineOf(atOne, l));
        }
    }
}
