// Degenerate data decided by their values, not by rounding. Constant
// predictions or observations, points on an exact line and a constant bias
// give, written with decimals, the report that their whole-number twins
// give (whose sums come out exact); a test whose spread is zero is decided
// by its difference alone, never "P = 1"; small but real spreads keep
// their numbers. The cases, and R's statistics of the twins and of the
// real spreads, come from tools/oracles/zero_spreads.R.
#include <QRegularExpression>

#include <cmath>
#include <string>
#include <vector>

#include "section_run.hpp"

using namespace sectiontest;

namespace {

struct DegenerateCase {
    const char* name;
    std::vector<const char*> x, y, wholeX, wholeY;
    std::vector<double> twin;   // r, sd of Y - X, paired t and P
};
struct RealSpreadCase {
    const char* name;
    std::vector<const char*> x, y;
    std::vector<double> r;   // r, t of r = 0, slope, paired t
};
struct ScatterCase {
    const char* name;
    std::vector<const char*> x, y;
    bool exact;
    std::vector<double> exactArithmetic;   // r, t of r = 0, slope, its SD, MSE, paired t
};
#include "reference/scatter_cases.inc"
#include "reference/zero_spread_cases.inc"

// X and Y from texts, with both SDs `sd` (the weighted fit reads them).
DataMatrix sheetOf(const std::vector<const char*>& x, const std::vector<const char*>& y, const char* sd)
{
    DataMatrix m(static_cast<int>(x.size()) + 1);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        m.setText(DataMatrix::ColX, r, QString::fromLatin1(x[i]));
        m.setText(DataMatrix::ColY, r, QString::fromLatin1(y[i]));
        m.setText(DataMatrix::ColSDX, r, QString::fromLatin1(sd));
        m.setText(DataMatrix::ColSDY, r, QString::fromLatin1(sd));
    }
    return m;
}

// Every section and residue column, but the threshold tables (their
// thresholds do not scale with the data) and the bootstrap (random
// sub-samples).
Tick everything(RegressionMethod method)
{
    return [method](EvaluationSettings& s) {
        s.method = method;
        auto& t = s.sections;
        for (bool* on : {&t.parameterTests, &t.olsSls, &t.distribution, &t.moments, &t.robustStatistics,
                         &t.diverseMeasures, &t.index, &t.concordance, &t.generalizedCcc, &t.rank, &t.balance,
                         &t.orthogonalBalance, &t.msep, &t.kleijnen, &t.blandAltman, &t.distance,
                         &t.weighedDeviance, &t.deviation, &t.residual, &t.residueRegression})
            *on = true;
        s.residueColumns.fill(true);
    };
}

// The report's lines with every number replaced by "#" and runs of blanks
// by one (numbers of other sizes take other room): which lines there are
// and what in them prints "n/a".
QStringList shapeOf(const QString& report)
{
    static const QRegularExpression number(QStringLiteral("-?\\d+(\\.\\d+)?(e[-+]?\\d+)?"));
    static const QRegularExpression sign(QStringLiteral("!! Model (under|over)prediction !!"));
    static const QRegularExpression blanks(QStringLiteral(" +"));
    QStringList lines = report.split(QStringLiteral("\r\n"));
    for (QString& l : lines)
        l = l.replace(number, QStringLiteral("#"))
                .replace(sign, QStringLiteral("!! Model ?prediction !!"))
                .replace(blanks, QStringLiteral(" "));
    return lines;
}

// The first line where two reports differ in shape, or "" when none does.
std::string firstDifference(const QString& a, const QString& b)
{
    const QStringList sa = shapeOf(a), sb = shapeOf(b);
    const QStringList la = a.split(QStringLiteral("\r\n")), lb = b.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < std::max(sa.size(), sb.size()); ++i)
        if (sa.value(i) != sb.value(i))
            return "line " + std::to_string(i + 1) + ":\n  " + la.value(i).toStdString() + "\n  "
                   + lb.value(i).toStdString();
    return {};
}

// The numbers of a report line after its label ("n/a" is none).
std::vector<double> numbersAfter(const QString& line, const QString& label)
{
    static const QRegularExpression number(QStringLiteral("-?\\d+(\\.\\d+)?(e[-+]?\\d+)?"));
    std::vector<double> v;
    for (const QRegularExpressionMatch& m : number.globalMatch(line.mid(label.size())))
        v.push_back(m.captured().toDouble());
    return v;
}

// The report and, after it, the text of every side window of the run (the
// deviation analysis's intervals).
QString reportOf(DataMatrix m, const Tick& tick)
{
    const EvaluationOutcome out = run(m, tick);
    QString text = out.report;
    for (const RunRequest& r : out.requests)
        if (const auto* side = std::get_if<RunRequests::ShowSideWindow>(&r))
            text += side->text;
    return text;
}

} // namespace

TEST(ZeroSpreads, DecimalsGiveTheReportOfTheirWholeNumberTwins)
{
    // Under each method, every line of the report prints "n/a" where the
    // twin's does, and numbers where it does.
    for (const DegenerateCase& c : kDegenerateCases) {
        for (RegressionMethod method : {RegressionMethod::LeastSquares, RegressionMethod::WeightedLeastSquares,
                                        RegressionMethod::LeastAbsoluteDeviation}) {
            const QString decimals = reportOf(sheetOf(c.x, c.y, "0.50"), everything(method));
            const QString whole = reportOf(sheetOf(c.wholeX, c.wholeY, "50"), everything(method));
            EXPECT_EQ(firstDifference(whole, decimals), "") << c.name << ", method " << static_cast<int>(method);
        }
        // What R says of the twin: no r for a column without spread, and
        // the paired test of a constant bias decided (P 0) or 0 / 0.
        const QString decimals = reportOf(sheetOf(c.x, c.y, "0.50"), everything(RegressionMethod::LeastSquares));
        EXPECT_EQ(lineOf(decimals, "N               :").endsWith(QStringLiteral("r                   :        n/a")),
                  std::isnan(c.twin[0]))
            << c.name;
        const QString paired = lineOf(decimals, "H0: MB = 0, T-value (paired diff.) :");
        if (std::isnan(c.twin[3]))
            EXPECT_TRUE(paired.endsWith(QStringLiteral("n/a (P =       n/a)"))) << c.name << ": " << paired.toStdString();
        else if (c.twin[3] == 0)
            EXPECT_TRUE(paired.endsWith(QStringLiteral("n/a (P =   0.00001)"))) << c.name << ": " << paired.toStdString();
        else
            EXPECT_FALSE(paired.contains(QStringLiteral("n/a"))) << c.name << ": " << paired.toStdString();
    }
}

TEST(ZeroSpreads, SmallRealSpreadsKeepTheirNumbers)
{
    // Values near 1e-13 that spread by about 1e-15, and near 1e9 by about
    // 1e-3: their statistics are R's. At 1e9 the library's sums of squares
    // about the mean carry rounding of about n u 1e9 against deviations of
    // 1e-3 (a relative 2e-6, times the condition of r), so r and the slope
    // agree with R to 1e-5 there; near 1e-13 to the printed digits.
    for (const RealSpreadCase& c : kRealSpreadCases) {
        const QString report = reportOf(sheetOf(c.x, c.y, ""), [](EvaluationSettings& s) {
            s.sections.parameterTests = true;
            s.sections.olsSls = true;
            s.sections.diverseMeasures = true;
            s.sections.concordance = true;
            s.sections.deviation = true;
            s.sections.residual = true;
            s.sections.residueRegression = true;
        });
        const bool far = std::string(c.name).find("1e9") != std::string::npos;
        const double tolerance = far ? 1e-5 : 6e-6;
        const auto value = [&](const char* label, int from) {
            return lineOf(report, QString::fromUtf8(label)).mid(from, 10).toDouble();
        };
        EXPECT_NEAR(value("N               :", 60), c.r[0], tolerance) << c.name;
        EXPECT_NEAR(value("Estimate b ± SD :", 18), c.r[2], tolerance) << c.name;
        EXPECT_NEAR(value("H0: MB = 0, T-value (paired diff.) :", 37), c.r[3], tolerance * 10) << c.name;
        EXPECT_NEAR(value("H0: r = 0", 40), c.r[1], 1e3 * tolerance) << c.name;
        for (const char* label : {"H0: a = 0            T-value", "H0: b = 0            T-value",
                                  "H0: b = 1            T-value", "OLS (Y/X)/Vertical LS", "rc ± SE rc",
                                  "SW's W-value for normality for Residue", "Mean deviation"})
            EXPECT_FALSE(lineOf(report, QString::fromUtf8(label)).isEmpty()) << c.name << ": " << label;
        for (const char* label : {"H0: r = 0", "H0: b = 1            T-value", "H0: MB = 0, T-value (paired w/cov.)",
                                  "rc ± SE rc", "SW's W-value for normality for Residue", "Mean deviation"})
            EXPECT_FALSE(lineOf(report, QString::fromUtf8(label)).contains(QStringLiteral("n/a")))
                << c.name << ": " << lineOf(report, QString::fromUtf8(label)).toStdString();
        EXPECT_FALSE(lineOf(report, "OLS (Y/X)/Vertical LS").endsWith(QStringLiteral("(    n/a)"))) << c.name;
    }
}

TEST(ZeroSpreads, ScatterAboutALineIsScatter)
{
    // Points that scatter about a line by more than the rounding of their
    // values as read keep their numbers, which are those of exact
    // arithmetic on those values (tools/oracles/scatter_cases.py): on a
    // steep line far from zero, where the rounding of x as read moves
    // y - b x by about 0.01, a scatter of 0.3, 0.11 or 0.03 is scatter; and
    // values written with fifteen digits that spread by 1e-13 are neither
    // one value nor a certain line. The same line written exactly is an
    // exact line: r = 1 decided, no scatter.
    for (const ScatterCase& c : kScatterCases) {
        const QString text = reportOf(sheetOf(c.x, c.y, ""), [](EvaluationSettings& s) {
            s.sections.parameterTests = true;
            s.sections.diverseMeasures = true;
        });
        const std::vector<double>& e = c.exactArithmetic;
        const auto numbers = [&](const char* label) {
            return numbersAfter(lineOf(text, QString::fromUtf8(label)), QString::fromUtf8(label));
        };
        const std::vector<double> slope = numbers("Estimate b ± SD :"), mse = numbers("MSE             :"),
                                  r = numbers("N               :"), tr = numbers("H0: r = 0"),
                                  paired = numbers("H0: MB = 0, T-value (paired diff.) :");
        ASSERT_EQ(slope.size(), 2u) << c.name << "\n" << text.toStdString();
        ASSERT_EQ(r.size(), 2u) << c.name;
        EXPECT_NEAR(slope[0], e[2], 1e-8 * std::fabs(e[2]) + 1e-5) << c.name;
        EXPECT_NEAR(r[1], e[0], 1e-5) << c.name;
        EXPECT_NEAR(paired.at(0), e[5], 1e-5 * std::fabs(e[5]) + 1e-5) << c.name;
        if (c.exact) {
            EXPECT_EQ(slope[1], 0) << c.name;
            EXPECT_EQ(mse.at(0), 0) << c.name;
            EXPECT_TRUE(lineOf(text, QStringLiteral("H0: r = 0")).endsWith(QStringLiteral("n/a (0.00001)"))) << c.name;
            continue;
        }
        // To the printed digits; the t of r, which 1 - r^2 of about 1e-9
        // magnifies, to 1e-6.
        EXPECT_NEAR(slope[1], e[3], 1e-6 * e[3] + 5e-6) << c.name;
        EXPECT_NEAR(mse.at(0), e[4], 1e-6 * e[4] + 5e-6) << c.name;
        ASSERT_EQ(tr.size(), 2u) << c.name << ": " << lineOf(text, QStringLiteral("H0: r = 0")).toStdString();
        EXPECT_NEAR(tr[0], e[1], 1e-6 * std::fabs(e[1]) + 5e-5) << c.name;
    }
}

TEST(ZeroSpreads, ALineTheValuesFixLessCloselyThanItIsPrintedPrintsItsRounding)
{
    // Y = 5000 + 1234567.8912345678 (X - 1e8) at X = 1e8 + k/1000, typed
    // exactly: an exact line, but its slope has no decimal of fifteen
    // digits, and reading X near 1e8 moves Y - b X by 0.01 over a spread of
    // 0.009: the points fix the slope only to some units and the intercept,
    // 1e8 away, to some 1e8. Slope, intercept and the difference lines print
    // the SD that the rounding leaves them, which covers their exact values
    // (the decimals as typed); never 0 ± 0.
    const char* const exactX[] = {"100000000.000", "100000000.001", "100000000.002", "100000000.003",
                                  "100000000.004", "100000000.005", "100000000.006", "100000000.007",
                                  "100000000.008", "100000000.009"};
    const char* const exactY[] = {"5000", "6234.5678912345678", "7469.1357824691356", "8703.7036737037034",
                                  "9938.2715649382712", "11172.8394561728390", "12407.4073474074068",
                                  "13641.9752386419746", "14876.5431298765424", "16111.1110211111102"};
    const std::vector<const char*> x(std::begin(exactX), std::end(exactX)), y(std::begin(exactY), std::end(exactY));
    const QString text = reportOf(sheetOf(x, y, ""), [](EvaluationSettings& s) {
        s.sections.olsSls = true;
        s.sections.kleijnen = true;
        s.sections.deviation = true;
    });
    const double slope = 1234567.8912345678, intercept = 5000 - 1e8 * slope;
    const auto numbers = [&](const char* label) {
        return numbersAfter(lineOf(text, QString::fromUtf8(label)), QString::fromUtf8(label));
    };
    const std::vector<double> b = numbers("Estimate b ± SD :"), beta0 = numbers("Estimate ß0 ± SD");
    ASSERT_EQ(b.size(), 2u) << text.toStdString();
    EXPECT_GT(b[1], 0);
    EXPECT_LE(std::fabs(b[0] - slope), b[1] + 0.005);
    // The intercept is too wide for its cell; its SD is not.
    const QString a = lineOf(text, QStringLiteral("Estimate a ± SD :"));
    EXPECT_TRUE(a.contains(QStringLiteral("n/a ±"))) << a.toStdString();
    const std::vector<double> sda = numbersAfter(a, QStringLiteral("Estimate a ± SD :"));
    ASSERT_EQ(sda.size(), 1u) << a.toStdString();
    EXPECT_GT(sda[0], 1e6);
    // Kleijnen's intercept -2 a / (1 + b).
    ASSERT_EQ(beta0.size(), 2u) << lineOf(text, QStringLiteral("Estimate ß0 ± SD")).toStdString();
    EXPECT_LE(std::fabs(beta0[0] - (-2 * intercept / (1 + slope))), beta0[1] + 0.005);
    EXPECT_GT(beta0[1], 0);
}

TEST(ZeroSpreads, CertainDifferencesAreDecided)
{
    // A test whose spread is zero: a difference that is not zero is
    // certain (the statistic prints "n/a" as an infinite t does, and P the
    // lowest: 2 pt(-|d / 0|, df) = 0 in R), one that is zero leaves 0 / 0
    // (n/a, n/a). Decimals that carry rounding decide alike.
    struct Case {
        const char* what;
        std::vector<Row> rows;
        Tick tick;
        const char* line;
    };
    const std::vector<Row> biasOne = {{"2", "1"}, {"3", "2"}, {"5", "4"}, {"8", "7"}};
    const std::vector<Row> biasTenth = {{"0.2", "0.1"}, {"0.3", "0.2"}, {"0.5", "0.4"}, {"0.8", "0.7"}};
    const std::vector<Row> same = {{"1", "1"}, {"2", "2"}, {"4", "4"}, {"7", "7"}};
    const std::vector<Row> sameDecimals = {{"0.1", "0.1"}, {"0.3", "0.3"}, {"0.7", "0.7"}, {"1.3", "1.3"}};
    const std::vector<Row> twice = {{"1", "2"}, {"2", "4"}, {"4", "8"}, {"7", "14"}};
    const std::vector<Row> twiceDecimals = {{"0.1", "0.2"}, {"0.3", "0.6"}, {"0.7", "1.4"}, {"1.1", "2.2"}};
    const std::vector<Row> flatX = {{"5.60", "1.2"}, {"5.60", "3.4"}, {"5.60", "2.2"}, {"5.60", "4.1"}};
    const std::vector<Row> bothFlat = {{"5.60", "3.30"}, {"5.60", "3.30"}, {"5.60", "3.30"}, {"5.60", "3.30"}};
    const std::vector<Row> bothSame = {{"5.60", "5.60"}, {"5.60", "5.60"}, {"5.60", "5.60"}, {"5.60", "5.60"}};
    const Tick diverse = [](EvaluationSettings& s) { s.sections.diverseMeasures = true; };
    const Tick parameters = [](EvaluationSettings& s) { s.sections.parameterTests = true; };
    const Tick ols = [](EvaluationSettings& s) { s.sections.olsSls = true; };
    const Tick kleijnen = [](EvaluationSettings& s) { s.sections.kleijnen = true; };
    const Tick deviation = [](EvaluationSettings& s) { s.sections.deviation = true; };
    const Tick index = [](EvaluationSettings& s) { s.sections.index = true; };
    const Tick concordance = [](EvaluationSettings& s) { s.sections.concordance = true; };
    const Case cases[] = {
        {"bias 1", biasOne, diverse, "H0: MB = 0, T-value (paired w/cov.):        n/a (P =   0.00001)"},
        {"bias 1", biasOne, diverse, "H0: MB = 0, T-value (paired diff.) :        n/a (P =   0.00001)"},
        {"bias 0.1", biasTenth, diverse, "H0: MB = 0, T-value (paired diff.) :        n/a (P =   0.00001)"},
        {"no bias", same, diverse, "H0: MB = 0, T-value (paired diff.) :        n/a (P =       n/a)"},
        {"no bias, decimals", sameDecimals, diverse, "H0: MB = 0, T-value (paired w/cov.):        n/a (P =       n/a)"},
        {"constant X", flatX, diverse, "H0: VarY = VarX, F-value           :        n/a (P =   0.00001)"},
        {"both constant", bothFlat, diverse, "H0: VarY = VarX, F-value           :        n/a (P =       n/a)"},
        {"both constant", bothFlat, diverse, "H0: MB = 0, T-value (same var.)    :        n/a (P =   0.00001)"},
        {"both constant, equal", bothSame, diverse, "H0: MB = 0, T-value (diff. var.)   :        n/a (P =       n/a)"},
        {"bias 1", biasOne, ols,
         "OLS (Y/X)/Vertical LS    :   -1.00000 ±    0.00000 (0.00001)        1.00000 ±    0.00000 (    n/a)"},
        {"bias 0.1", biasTenth, ols,
         "Reduced Major Axis       :   -0.10000 ±    0.00000 (0.00001)        1.00000 ±    0.00000 (    n/a)"},
        {"Y = 2 X", twice, ols,
         "OLS Bisector             :    0.00000 ±    0.00000 (    n/a)        2.00000 ±    0.00000 (0.00001)"},
        {"Y = 2 X, decimals", twiceDecimals, ols,
         "Mean OLS (Y/X and X/Y)   :    0.00000 ±    0.00000 (    n/a)        2.00000 ±    0.00000 (0.00001)"},
        {"bias 1", biasOne, parameters, "H0: a = 0 & b = 1    F-value (P-value):        n/a (0.00001) (Mayer et al., 1994)"},
        {"no bias", same, parameters, "H0: a = 0 & b = 1    F-value (P-value):        n/a (    n/a) (Mayer et al., 1994)"},
        {"bias 0.1", biasTenth, kleijnen, "H0: ß0 = 0 & ß1 = 0, F-value (P-value) :        n/a (0.00001)"},
        {"bias 0.1", biasTenth, kleijnen, "!! Stringent assumption of identical mean failed !!"},
        {"no bias, decimals", sameDecimals, kleijnen, "H0: ß0 = 0 & ß1 = 0, F-value (P-value) :        n/a (    n/a)"},
        {"bias 1", biasOne, deviation, "Mean deviation                   :    1.00000 (P = 0.00001)"},
        {"no bias", same, deviation, "Mean deviation                   :    0.00000 (P =     n/a)"},
        {"Y = 2 X, decimals", twiceDecimals, index, "P(Ratio = 0) :    0.00000"},
        {"Y = 2 X, decimals", twiceDecimals, index, "P(Ratio = 1) :    0.00000"},
        {"no bias, decimals", sameDecimals, index, "P(Ratio = 1) :        n/a"},
        {"no bias, decimals", sameDecimals, concordance, "Z-value (P-Value)    :        n/a (   0.00001 )"},
        {"no bias, decimals", sameDecimals, concordance, "Z-value (P-Value)      :        n/a (   0.00001 )"},
    };
    for (const Case& c : cases) {
        const QString text = report(c.rows, c.tick);
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n") + QString::fromUtf8(c.line) + QStringLiteral("\r\n")))
            << c.what << ": " << c.line << "\n"
            << lineOf(text, QString::fromUtf8(c.line).left(20)).toStdString();
    }
}

TEST(ZeroSpreads, FiguresThatAreZeroOrUndefinedStaySoAtEveryScale)
{
    // The degenerate cases, and the line X = 3 Y through the origin, with
    // every decimal written times a power of ten from 1e-300 to 1e300
    // ("5.27e18"): a figure that is 0 for the decimals (a spread, a
    // residual, the intercept of a line through the origin) prints 0, or
    // "n/a" where its cell cannot hold it, and one that does not exist
    // prints "n/a". As computed, such zeros were the rounding of sums, which
    // the scale turned into any number: 262144 for (Sx - Sy)^2 at 1e20, an
    // intercept of -128847 beside an SD of 0, a weighed deviance of
    // thousands for constant observations, "n/a" at 1e300, and the interval
    // table of the deviations lost at 1e-300.
    std::vector<DegenerateCase> cases(std::begin(kDegenerateCases), std::end(kDegenerateCases));
    std::vector<std::string> thrice;
    for (const char* y : cases[1].y)
        thrice.push_back(QString::number(3 * std::stod(y), 'f', 2).toStdString());
    DegenerateCase throughOrigin{"exact line X = 3 Y", {}, cases[1].y, {}, {}, {}};
    for (const std::string& x : thrice)
        throughOrigin.x.push_back(x.c_str());
    cases.push_back(throughOrigin);

    const Tick tick = [](EvaluationSettings& s) {
        everything(RegressionMethod::LeastSquares)(s);
        s.sections.msepBootstrap = true;
    };
    static const QRegularExpression figure(QStringLiteral("n/a|-?\\d+(\\.\\d+)?(e[-+]?\\d+)?"));
    const auto figures = [](const QString& line) {
        QStringList v;
        for (const QRegularExpressionMatch& m : figure.globalMatch(line))
            v << m.captured();
        return v;
    };
    for (const DegenerateCase& c : cases) {
        const QStringList base = reportOf(sheetOf(c.x, c.y, "0.50"), tick).split(QStringLiteral("\r\n"));
        for (const int exponent : {-300, -150, -20, 21, 150, 300}) {
            SCOPED_TRACE(std::string(c.name) + " times 1e" + std::to_string(exponent));
            const std::string times = "e" + std::to_string(exponent);
            std::vector<std::string> texts;
            for (const auto* column : {&c.x, &c.y})
                for (const char* v : *column)
                    texts.push_back(v + times);
            std::vector<const char*> x, y;
            for (std::size_t i = 0; i < c.x.size(); ++i) {
                x.push_back(texts[i].c_str());
                y.push_back(texts[c.x.size() + i].c_str());
            }
            const std::string sd = "0.50" + times;
            const QStringList lines = reportOf(sheetOf(x, y, sd.c_str()), tick).split(QStringLiteral("\r\n"));
            ASSERT_EQ(lines.size(), base.size());
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QStringList was = figures(base[i]), is = figures(lines[i]);
                bool holds = was.size() == is.size();
                for (qsizetype k = 0; holds && k < was.size(); ++k)
                    if (was[k] == QStringLiteral("n/a"))
                        holds = is[k] == QStringLiteral("n/a");
                    else if (was[k].toDouble() == 0)
                        holds = is[k] == QStringLiteral("n/a") || is[k].toDouble() == 0;
                EXPECT_TRUE(holds) << "line " << i + 1 << "\n  " << base[i].toStdString() << "\n  "
                                   << lines[i].toStdString();
            }
        }
    }
}
