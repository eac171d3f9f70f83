// The report's figures against exact arithmetic, for the data people build
// to try a program: ordinary scattered data, exact lines typed in decimals,
// constant biases, points moved off an exact line, a constant column, a line
// beside one far point (the median line and least squares), a point far off
// the line of the others, a point of leverage 1, differences X - Y far from
// zero, lines of slope near 0 far from zero and steep lines scattered by a
// few times the values' rounding, at magnitudes from 1e-6 to 1e10. Each case
// runs through the evaluation with the sample dataset's options (every
// section, the residual analysis with its table in the report) and every
// figure the table holds is read off the report: the regression, the tests
// of its parameters, the six lines, the mean bias and its paired t, the two
// difference regressions, the deviation analysis and the residue table. The
// cases and their exact values come from tools/oracles/exact_family.py: on
// the decimals as typed where they lie on an exact line, on the doubles as
// read otherwise.
//
// A printed figure holds when
// - it equals the exact value to its printed digits: within half a unit of
//   its last digit, a hair for a value that exact arithmetic puts on a tie,
//   and what forming it in doubles from the values as read cannot avoid
//   (the oracle's first-order bound: the rounding of the residuals that
//   MSE, the SDs, the tests and the deleted residuals are formed from, and
//   of the slope; 0 for the figures of an exact line, which follow from
//   the line; the differences and sums of X and Y get none), beside what a
//   published algorithm of the report leaves (its chi-square quantiles), or
// - it prints "n/a" where the exact value does not exist, is infinite or
//   does not fit its cell even without decimals, or is left out where it
//   does not exist (the t of an estimate whose SD is 0), or
// - for an estimate that the printed one misses, the printed SD covers the
//   difference: an intercept far from zero carries the rounding of the
//   slope times the mean of the abscissa, and a slope the rounding of
//   points that lie close together, which the SD states. Such an SD may
//   hold the rounding it states beside the scatter: it lies between the
//   exact SD and that plus ten times the first-order rounding that the
//   values as read leave the estimate (the oracle's bound, with room for a
//   bound formed otherwise). A test of such an estimate follows its
//   printed SD: t is the printed estimate over it, and its P a
//   probability.
// A probability is compared as the report prints it (one unit of its last
// place more where it would print as 0, as the oracle gives it).
// The median line's printed Y Pred and Residue also follow from its printed
// line row by row.
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/dataset_file.hpp"
#include "section_run.hpp"

using namespace sectiontest;

namespace {

constexpr double Absent = std::numeric_limits<double>::quiet_NaN();

struct ExactFigure {
    const char* key;
    double value;       // Absent: none in exact arithmetic
    double computing;   // what forming it in doubles from the values as read leaves
    double rounding;    // of an intercept: what the values' rounding leaves it
};
struct ExactCell {
    int row;
    const char* column;
    double value;
    double computing;
};
struct FamilyCase {
    const char* name;
    const char* shape;
    const char* magnitude;
    bool leastAbsolute;
    std::vector<const char*> x, y;
    std::vector<ExactFigure> figures;
    std::vector<ExactCell> cells;
};
#include "reference/exact_family_cases.inc"

// The report's sections, by heading.
const QString kRegression = QStringLiteral("REGRESSION ANALYSIS: Y = a + b×X (Neter et al., 1996)");
const QString kParameters = QStringLiteral("PARAMETER PROBABILITIES (Neter et al., 1996)");
const QString kSixLines = QStringLiteral("ORDINARY (OLS) AND SYMMETRICAL LEAST-SQUARE REGRESSIONS (Isobe et al., 1990)");
const QString kDiverse = QStringLiteral("DIVERSE MEASURE ANALYSES");
const QString kKleijnen = QStringLiteral("KLEIJNEN'S DIFFERENCE REGRESSION (Kleijnen, 1987; Kleijnen et al., 1996, 1998)");
const QString kBlandAltman = QStringLiteral("BLAND AND ALTMAN'S DIFFERENCE REGRESSION (Bland and Altman, 1986)");
const QString kDeviation = QStringLiteral("DEVIATION ANALYSIS");
const QString kResiduals = QStringLiteral("Analysis of Residuals");
const QString kResidueRegression = QStringLiteral("RESIDUE REGRESSION ANALYSIS");

// Where a figure of the table is printed: its section, the label its line
// starts with and which number of the rest of the line it is; an intercept
// names its SD.
struct Place {
    QString section;
    QString label;
    int index = 0;
    QString also;               // a text the line holds besides its label (empty: none)
    std::string sdKey;          // of an estimate: its SD's key
    bool sdOfEstimate = false;  // the SD of an estimate
    // Of a test of an estimate: the estimate, its SD, the value tested and
    // whether this is the test's P.
    std::string estimate, estimateSd;
    double tested = 0;
    bool probability = false;
};

std::map<std::string, Place> places()
{
    std::map<std::string, Place> p;
    const auto put = [&](const std::string& key, const QString& section, const QString& label, int index) {
        Place& place = p[key];
        place.section = section;
        place.label = label;
        place.index = index;
    };
    // "label : t (P)" of the test that `estimate` equals `tested`.
    const auto test = [&](const std::string& key, const QString& section, const QString& label,
                          const std::string& estimate, const std::string& sd, double tested) {
        put(key, section, label, 0);
        put(key + " P", section, label, 1);
        for (const std::string& k : {key, key + " P"}) {
            p[k].estimate = estimate;
            p[k].estimateSd = sd;
            p[k].tested = tested;
        }
        p[key + " P"].probability = true;
    };
    // The hypothesis in a column of 21 characters, then the statistic.
    const auto hypothesis = [](const char* h0, const char* statistic) {
        return QString::fromUtf8(h0).leftJustified(21) + QString::fromUtf8(statistic) + QStringLiteral(" (P-value)");
    };
    // An estimate and its SD on one line: "label : a ± SD".
    const auto estimate = [&](const std::string& key, const std::string& sdKey, const QString& section,
                              const QString& label, int index = 0) {
        put(key, section, label, index);
        put(sdKey, section, label, index + 1);
        p[key].sdKey = sdKey;
        p[sdKey].sdOfEstimate = true;
    };
    estimate("a", "SD a", kRegression, QStringLiteral("Estimate a ± SD :"));
    estimate("b", "SD b", kRegression, QStringLiteral("Estimate b ± SD :"));
    put("MSE", kRegression, QStringLiteral("MSE             :"), 0);
    put("Root MSE", kRegression, QStringLiteral("MSE             :"), 1);
    put("r", kRegression, QStringLiteral("N               :"), 1);   // after N
    put("r2", kRegression, QStringLiteral("r²              :"), 0);
    put("Adj r2", kRegression, QStringLiteral("r²              :"), 1);
    put("Resistant r2", kRegression, QStringLiteral("Resistant r²    :"), 0);
    put("Adj Resistant r2", kRegression, QStringLiteral("Resistant r²    :"), 1);
    put("Chi2", kRegression, QStringLiteral("Chi²            :"), 0);
    put("Estimate a", kRegression, QStringLiteral("Estimate a         :"), 0);
    put("Estimate b", kRegression, QStringLiteral("Estimate b         :"), 0);
    put("Absolute Deviation", kRegression, QStringLiteral("Absolute Deviation :"), 0);
    put("t of r", kParameters, QStringLiteral("H0: r = 0"), 0);
    put("t of r P", kParameters, QStringLiteral("H0: r = 0"), 1);
    p["t of r P"].probability = true;
    test("t a", kParameters, hypothesis("H0: a = 0", "T-value"), "a", "SD a", 0);
    test("t b", kParameters, hypothesis("H0: b = 0", "T-value"), "b", "SD b", 0);
    test("t b1", kParameters, hypothesis("H0: b = 1", "T-value"), "b", "SD b", 1);
    for (const auto& [key, who] : {std::pair{std::string("Dent-Blackie F"), QStringLiteral("Dent and Blackie")},
                                   std::pair{std::string("Mayer F"), QStringLiteral("Mayer")}}) {
        put(key, kParameters, hypothesis("H0: a = 0 & b = 1", "F-value"), 0);
        put(key + " P", kParameters, hypothesis("H0: a = 0 & b = 1", "F-value"), 1);
        p[key].also = p[key + " P"].also = who;
        p[key + " P"].probability = true;
    }
    static const char* const lines[] = {"OLS (Y/X)/Vertical LS", "OLS (X/Y)/Horizontal LS", "OLS Bisector",
                                        "Orthogonal/Perpendicular", "Reduced Major Axis", "Mean OLS (Y/X and X/Y)"};
    for (int j = 1; j <= 6; ++j) {
        // a ± SD (P)     b ± SD (P)
        const std::string line = "line " + std::to_string(j);
        const QString label = QString::fromLatin1(lines[j - 1]);
        estimate(line + " a", line + " SD a", kSixLines, label);
        put(line + " P a", kSixLines, label, 2);
        estimate(line + " b", line + " SD b", kSixLines, label, 3);
        put(line + " P b", kSixLines, label, 5);
        for (const auto& [key, of, tested] : {std::tuple{line + " P a", line + " a", 0.0},
                                              std::tuple{line + " P b", line + " b", 1.0}}) {
            p[key].estimate = of;
            p[key].estimateSd = line + (tested == 0 ? " SD a" : " SD b");
            p[key].tested = tested;
            p[key].probability = true;
        }
    }
    put("MB", kDiverse, QStringLiteral("Mean Bias (Y - X) (MB)"), 0);
    put("paired t", kDiverse, QStringLiteral("H0: MB = 0, T-value (paired diff.) :"), 0);
    put("paired t P", kDiverse, QStringLiteral("H0: MB = 0, T-value (paired diff.) :"), 1);
    p["paired t P"].probability = true;
    for (const auto& [name, heading] : {std::pair{std::string("Kleijnen"), kKleijnen},
                                        std::pair{std::string("Bland-Altman"), kBlandAltman}}) {
        estimate(name + " b0", name + " SD b0", heading, QStringLiteral("Estimate ß0 ± SD"));
        estimate(name + " b1", name + " SD b1", heading, QStringLiteral("Estimate ß1 ± SD"));
        test(name + " t b0", heading, QStringLiteral("H0: ß0 = 0, T-value (P-value)"), name + " b0", name + " SD b0", 0);
        test(name + " t b1", heading, QStringLiteral("H0: ß1 = 0, T-value (P-value)"), name + " b1", name + " SD b1", 0);
    }
    put("Kleijnen F", kKleijnen, QStringLiteral("H0: ß0 = 0 & ß1 = 0, F-value (P-value)"), 0);
    put("Kleijnen F P", kKleijnen, QStringLiteral("H0: ß0 = 0 & ß1 = 0, F-value (P-value)"), 1);
    p["Kleijnen F P"].probability = true;
    estimate("deviation a", "deviation SD a", kDeviation, QStringLiteral("Estimate a ± SD"));
    estimate("deviation b", "deviation SD b", kDeviation, QStringLiteral("Estimate b ± SD"));
    test("deviation t a", kDeviation, QStringLiteral("H0: a = 0; T-value (P-value)"), "deviation a", "deviation SD a", 0);
    test("deviation t b", kDeviation, QStringLiteral("H0: b = 0; T-value (P-value)"), "deviation b", "deviation SD b", 0);
    put("deviation r2", kDeviation, QStringLiteral("r²"), 0);
    put("deviation MSE", kDeviation, QStringLiteral("MSE"), 0);
    put("mean deviation", kDeviation, QStringLiteral("Mean deviation"), 0);
    put("mean deviation P", kDeviation, QStringLiteral("Mean deviation"), 1);
    p["mean deviation P"].probability = true;
    for (const auto& [key, label] : {std::pair{std::string("confidence"), QStringLiteral("Confidence interval (95%)")},
                                     std::pair{std::string("prediction"), QStringLiteral("Prediction interval (95%)")},
                                     std::pair{std::string("no bias"), QStringLiteral("Assuming no mean bias")},
                                     std::pair{std::string("constant bias"), QStringLiteral("Assuming constant mean bias")},
                                     std::pair{std::string("proportional bias"), QStringLiteral("Assuming proportional bias")}}) {
        put("deviation " + key + " low", kDeviation, label, 0);
        put("deviation " + key + " high", kDeviation, label, 1);
    }
    put("deviation variance", kDeviation, QStringLiteral("Variance deviation"), 0);
    put("deviation SD", kDeviation, QStringLiteral("S deviation"), 0);
    put("deviation root sum of squares", kDeviation, QStringLiteral("Root of sum of deviation squared"), 0);
    put("residue regression a", kResidueRegression, QStringLiteral("Estimate a ± SD"), 0);
    return p;
}

// A number as the report prints it, or "n/a".
struct Printed {
    QString text;   // empty: not printed at all
    bool missing() const { return text.isEmpty(); }
    bool na() const { return text == QStringLiteral("n/a"); }
    double value() const { return text.toDouble(); }
    // Half a unit of the last printed digit.
    double half() const
    {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        return 0.5 * std::pow(10.0, point < 0 ? 0.0 : -static_cast<double>(text.size() - point - 1));
    }
};

// The numbers and "n/a"s of a line after its label.
QStringList figuresAfter(const QString& line, const QString& label)
{
    static const QRegularExpression figure(QStringLiteral("n/a|-?\\d+(\\.\\d+)?"));
    QStringList v;
    for (const QRegularExpressionMatch& m : figure.globalMatch(line.mid(label.size())))
        v << m.captured();
    return v;
}

// The residue table: the cells of row i by column header.
class ResidueTable {
public:
    ResidueTable(const QStringList& section, const EvaluationSettings& settings)
    {
        static const char* const headers[] = {"X values", "Y values", "Deviation", "Y Pred.", "Residue",
                                              "NormRes",  "SE Res.",  "SemiStdtR", "StdtRes", "RStdtRes",
                                              "Leverage", "Cook'D",   "DFFITS",    "PRESS"};
        for (std::size_t c = 1; c <= 14; ++c)
            if (settings.residueColumns[c])
                m_columns.push_back(headers[c - 1]);
        qsizetype at = 0;
        while (at < section.size() && !section[at].trimmed().startsWith(QLatin1Char('#')))
            ++at;
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (at += 2; at < section.size() && !section[at].startsWith(QLatin1Char('-')); ++at) {
            QStringList cells = section[at].trimmed().split(blanks);
            for (QString& c : cells)
                if (c.endsWith(QLatin1Char('*')))
                    c.chop(1);
            m_rows.push_back(cells);
        }
    }

    Printed cell(int row, const std::string& column) const
    {
        const auto c = std::find(m_columns.begin(), m_columns.end(), column);
        if (c == m_columns.end() || row < 1 || row > static_cast<int>(m_rows.size()))
            return {};
        const QStringList& cells = m_rows[static_cast<std::size_t>(row - 1)];
        const auto k = static_cast<qsizetype>(c - m_columns.begin()) + 1;
        if (cells.value(0) != QString::number(row) || k >= cells.size())
            return {};
        return {cells[k]};
    }
    int rows() const { return static_cast<int>(m_rows.size()); }

private:
    std::vector<std::string> m_columns;
    std::vector<QStringList> m_rows;
};

// Whether `exact` does not fit a cell of `width` even as a whole number.
bool tooWide(double exact, int width)
{
    char whole[400];
    const int length = std::snprintf(whole, sizeof whole, "%.0f", exact);
    return length > width || std::isinf(exact);
}

std::string show(double v)
{
    if (std::isnan(v))
        return "none";
    char s[64];
    std::snprintf(s, sizeof s, "%.12g", v);
    return s;
}

// Why a printed figure is not its exact value, or "" when it is.
// `computing` is what forming the figure in doubles cannot avoid; `sd` is
// the intercept's printed SD (empty for other figures); `sdLimit` the
// largest SD an intercept's SD may print (for an intercept's SD).
std::string judge(const Printed& p, double exact, int width, double computing, const Printed& sd = {},
                  double sdLimit = std::numeric_limits<double>::quiet_NaN())
{
    if (p.missing())
        return "not printed";
    if (p.na())
        return std::isnan(exact) || tooWide(exact, width) ? "" : "n/a where exact arithmetic gives " + show(exact);
    if (std::isnan(exact))
        return "a number where exact arithmetic has none";
    if (std::isinf(exact))
        return "a number where exact arithmetic gives an infinite value";
    const double v = p.value();
    const double hair =
        1e-6 * p.half() + 8 * std::numeric_limits<double>::epsilon() * std::fabs(exact) + computing;
    const double miss = std::fabs(v - exact);
    if (miss <= p.half() + hair)
        return "";
    if (!sd.missing() && !sd.na() && miss <= sd.value() + sd.half() + p.half() + hair)
        return "";
    if (!std::isnan(sdLimit) && v >= exact - p.half() - hair && v <= sdLimit + p.half() + hair)
        return "";
    std::string why = "off by " + show(v - exact) + ", allowed " + show(p.half() + hair);
    if (!sd.missing())
        why += " or its SD " + sd.text.toStdString();
    return why;
}

// Whether the printed test of an estimate follows the estimate and SD the
// report prints, where the SD states the estimate's rounding (exact
// arithmetic has no SD there): t = (estimate - tested) / SD within what the
// printed digits leave, and its P a probability.
std::string followsPrintedSd(const Printed& t, const Printed& estimate, const Printed& sd, double tested,
                             bool probability)
{
    if (t.na())
        return "";
    if (probability)
        return t.value() >= 0 && t.value() <= 1 ? "" : "no probability";
    if (estimate.missing() || estimate.na())
        return "";
    const double difference = estimate.value() - tested;
    const double high = std::fabs(difference) + estimate.half(), low = std::fabs(difference) - estimate.half();
    const double most = sd.value() - sd.half() > 0 ? high / (sd.value() - sd.half()) : HUGE_VAL;
    const double least = low / (sd.value() + sd.half());
    const double size = std::fabs(t.value());
    if (size + t.half() >= least && size - t.half() <= most && (low <= 0 || std::signbit(t.value()) == std::signbit(difference)))
        return "";
    return "not the printed estimate over its printed SD " + sd.text.toStdString();
}

class ExactFamily : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ExactFamily, FiguresAreThoseOfExactArithmetic)
{
    const FamilyCase& c = kFamilyCases[GetParam()];
    const std::string what = std::string(c.name) + " (" + c.shape + ", near " + c.magnitude + ")";

    EvaluationSettings settings = sampleSettings();
    ASSERT_TRUE(settings.sections.residual && settings.sections.residueRegression && !settings.residueWindow
                && !settings.residueToFile);
    settings.method = c.leastAbsolute ? RegressionMethod::LeastAbsoluteDeviation : RegressionMethod::LeastSquares;
    DataMatrix m(static_cast<int>(c.x.size()) + 1);
    for (std::size_t i = 0; i < c.x.size(); ++i) {
        m.setText(DataMatrix::ColX, static_cast<int>(i) + 1, QString::fromLatin1(c.x[i]));
        m.setText(DataMatrix::ColY, static_cast<int>(i) + 1, QString::fromLatin1(c.y[i]));
    }
    const QString report = run(m, [&](EvaluationSettings& s) { s = settings; }).report;

    static const std::map<std::string, Place> where = places();
    std::map<QString, QStringList> sections;
    const auto printed = [&](const std::string& key) -> Printed {
        const Place& p = where.at(key);
        auto s = sections.find(p.section);
        if (s == sections.end())
            s = sections.emplace(p.section, section(report, p.section)).first;
        for (const QString& line : s->second)
            if (line.startsWith(p.label) && (p.also.isEmpty() || line.contains(p.also)))
                return {figuresAfter(line, p.label).value(p.index)};
        return {};
    };
    // The figures that do not hold.
    std::vector<std::string> failures;
    const auto fail = [&](const QString& section, const std::string& figure, const Printed& p, double exact,
                          const std::string& why) {
        std::ostringstream s;
        s << section.toStdString() << "\n  " << figure << ": printed "
          << (p.missing() ? std::string("nothing") : p.text.toStdString()) << ", exact " << show(exact) << " (" << why
          << ")";
        failures.push_back(s.str());
    };

    std::map<std::string, const ExactFigure*> exact;
    for (const ExactFigure& f : c.figures) {
        ASSERT_TRUE(where.count(f.key)) << "no place for " << f.key;
        exact[f.key] = &f;
    }
    for (const ExactFigure& f : c.figures) {
        const Place& p = where.at(f.key);
        const Printed value = printed(f.key);
        std::string why;
        // A figure that does not exist may be left out, and so is the test
        // of an estimate whose SD is 0.
        if (value.missing()
            && (std::isnan(f.value)
                || (!p.estimate.empty() && exact.count(p.estimateSd) && exact.at(p.estimateSd)->value == 0)))
            continue;
        // The test of an estimate whose SD states its rounding follows the
        // printed SD.
        if (!p.estimate.empty() && exact.count(p.estimateSd) && exact.at(p.estimateSd)->value == 0) {
            const Printed sd = printed(p.estimateSd);
            if (!sd.missing() && !sd.na() && !value.missing()) {
                why = followsPrintedSd(value, printed(p.estimate), sd, p.tested, p.probability);
                if (!why.empty())
                    fail(p.section, f.key, value, f.value, why);
                continue;
            }
        }
        if (p.probability) {
            why = judge(value, f.value, 7, f.computing);
        } else if (!p.sdKey.empty() && exact.count(p.sdKey)) {
            why = judge(value, f.value, 10, f.computing, printed(p.sdKey));
        } else if (p.sdOfEstimate) {
            why = judge(value, f.value, 10, f.computing, {}, f.value + 10 * f.rounding);
        } else {
            why = judge(value, f.value, 10, f.computing);
        }
        if (!why.empty())
            fail(p.section, f.key, value, f.value, why);
    }

    const ResidueTable table(section(report, kResiduals), settings);
    EXPECT_EQ(table.rows(), static_cast<int>(c.x.size())) << what << ": the residue table's rows";
    for (const ExactCell& cell : c.cells) {
        const Printed value = table.cell(cell.row, cell.column);
        const std::string why = judge(value, cell.value, 9, cell.computing);
        if (!why.empty())
            fail(kResiduals, "row " + std::to_string(cell.row) + " " + cell.column, value, cell.value, why);
    }

    // The median line's rows lie on its printed line: Y Pred = a + b X and
    // Residue = Y - Y Pred, each to the digits printed.
    if (c.leastAbsolute) {
        const Printed a = printed("Estimate a"), b = printed("Estimate b");
        ASSERT_FALSE(a.missing() || a.na() || b.missing() || b.na()) << what << ": the median line";
        for (int i = 1; i <= static_cast<int>(c.x.size()); ++i) {
            const double x = std::stod(c.x[static_cast<std::size_t>(i - 1)]);
            const double y = std::stod(c.y[static_cast<std::size_t>(i - 1)]);
            const double line = a.value() + b.value() * x;
            const double slack = a.half() + b.half() * std::fabs(x);
            const Printed pred = table.cell(i, "Y Pred."), residue = table.cell(i, "Residue");
            const bool number = !pred.missing() && !pred.na();
            if (!(number && std::fabs(pred.value() - line) <= pred.half() + slack) && !judge(pred, line, 9, 0).empty())
                fail(kResiduals, "row " + std::to_string(i) + " Y Pred. on the printed line a + b X", pred, line,
                     "a " + a.text.toStdString() + ", b " + b.text.toStdString());
            if (number && !residue.missing() && !residue.na()
                && std::fabs(residue.value() - (y - pred.value())) > residue.half() + pred.half())
                fail(kResiduals, "row " + std::to_string(i) + " Residue = Y - Y Pred.", residue, y - pred.value(),
                     "not the difference of Y and the printed Y Pred.");
        }
    }

    for (const std::string& f : failures)
        ADD_FAILURE() << what << "\n  " << f;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactFamily, ::testing::Range(std::size_t{0}, std::size(kFamilyCases)),
                         [](const ::testing::TestParamInfo<std::size_t>& testInfo) {
                             return std::to_string(testInfo.param) + "_"
                                    + testNameOf(kFamilyCases[testInfo.param].name);
                         });

} // namespace
