// The whole unattended report against reference data that nobody here wrote:
// the certified values of the NIST Statistical Reference Datasets (StRD),
// Norris's linear regression and the univariate summary sets Lew, Lottery,
// Mavro, Michelso and NumAcc1-4. The cases come from tools/oracles/nist_strd.py.
//
// Each case is a dataset with the sample dataset's options (every section)
// and its data as NIST writes them, run through the built KVE with /R as a
// user's script runs it, each run with its own HOME and runtime folder.
// Norris gives X (its x) and Y (its y): the report's a, b, their SDs, Root
// MSE and r² are NIST's B0, B1, their standard deviations, the residual
// standard deviation and R². A univariate set stands once in X beside the
// row numbers 1..n in Y, once in Y beside them in X: the report's mean and
// standard deviation of that column are NIST's sample mean and sample
// standard deviation (divisor n - 1).
//
// A printed figure holds when it equals the certified value to its printed
// digits: within half a unit of its last printed digit. The only room beside
// that is the rounding of the printed and the certified decimals to doubles
// (four units of the last place of a double, at least seven orders of
// magnitude below half a unit of any figure here).
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/kve_process.hpp"
#include "support/test_files.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct NistFigure {
    const char* key;
    double certified;
};
struct NistCase {
    const char* name;
    std::vector<const char*> x, y;
    std::vector<NistFigure> figures;
};
#include "reference/nist_strd_cases.inc"

// A failing case is named by its dataset.
void PrintTo(const NistCase& c, std::ostream* os)
{
    *os << c.name;
}

// Where the report prints a figure: the heading its section starts with, the
// field's label and which number after the label it is (0 the estimate, 1
// its SD after "±").
struct Place {
    const char* key;
    const char* section;
    const char* label;
    int index;
};
const Place kPlaces[] = {
    {"a", "REGRESSION ANALYSIS:", "Estimate a ± SD", 0},
    {"SD a", "REGRESSION ANALYSIS:", "Estimate a ± SD", 1},
    {"b", "REGRESSION ANALYSIS:", "Estimate b ± SD", 0},
    {"SD b", "REGRESSION ANALYSIS:", "Estimate b ± SD", 1},
    {"Root MSE", "REGRESSION ANALYSIS:", "Root MSE", 0},
    {"r²", "REGRESSION ANALYSIS:", "r²", 0},
    {"X Mean", "MOMENT ANALYSES", "X Mean", 0},
    {"Y Mean", "MOMENT ANALYSES", "Y Mean", 0},
    {"X Std. Dev.", "MOMENT ANALYSES", "X Std. Dev.", 0},
    {"Y Std. Dev.", "MOMENT ANALYSES", "Y Std. Dev.", 0},
};

// The lines of the section whose heading starts with `heading`, up to the
// blank line that ends it.
QStringList section(const QString& report, const QString& heading)
{
    const QStringList lines = report.split(QStringLiteral("\r\n"));
    QStringList found;
    qsizetype at = 0;
    while (at < lines.size() && !lines[at].startsWith(heading))
        ++at;
    for (; at < lines.size() && !lines[at].trimmed().isEmpty(); ++at)
        found << lines[at];
    return found;
}

// The text of a figure as printed: the `index`th number of the field
// "label : n ± n" (a field starts a line or follows two blanks); empty when
// the report has no such field.
QString printed(const QStringList& lines, const Place& place)
{
    const QRegularExpression field(QStringLiteral("(?:^|\\s\\s)") + QRegularExpression::escape(QString::fromUtf8(place.label))
                                   + QStringLiteral("\\s*:\\s*(\\S+)(?:\\s*±\\s*(\\S+))?"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = field.match(line);
        if (m.hasMatch())
            return m.captured(1 + place.index);
    }
    return {};
}

// Empty when `text` states `certified` to its printed digits, else why not.
std::string judge(const QString& text, double certified)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.(\\d+))?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return "printed \"" + text.toStdString() + "\", not a number";
    const double value = text.toDouble();
    const double half = 0.5 * std::pow(10.0, -static_cast<double>(m.captured(2).size()));
    const double doubles = 4 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(value), std::fabs(certified));
    if (std::fabs(value - certified) <= half + doubles)
        return {};
    char why[160];
    std::snprintf(why, sizeof why, "printed %s, certified %.15g: off by %.3g, more than half a unit (%.3g)",
                  text.toStdString().c_str(), certified, value - certified, half);
    return why;
}

class NistReference : public KveProcess, public ::testing::WithParamInterface<NistCase> {};

TEST_P(NistReference, TheReportStatesTheCertifiedValuesToItsPrintedDigits)
{
    const NistCase& c = GetParam();
    ASSERT_EQ(c.x.size(), c.y.size());
    // The sample's options, before "N=", then the data.
    const QByteArray sample = readBytes(QStringLiteral(KVE_SOURCE_DIR "/examples/crop_yield.KVE"));
    const qsizetype end = sample.indexOf("\r\nN=");
    ASSERT_GT(end, 0);
    QByteArray dataset = sample.left(end + 2) + "N=" + QByteArray::number(static_cast<qsizetype>(c.x.size()))
                       + "\r\nDATA:\r\n";
    for (std::size_t i = 0; i < c.x.size(); ++i)
        dataset += QByteArray("\"") + c.x[i] + "\",,\"" + c.y[i] + "\",,,,\r\n";
    const QString file = path(QStringLiteral("nist.KVE"));
    writeBytes(file, dataset);
    const QString out = path(QStringLiteral("report/"));
    ASSERT_TRUE(QDir().mkpath(out));

    const Result r = run({QStringLiteral("/F") + file, QStringLiteral("/R"), QStringLiteral("/S"),
                          QStringLiteral("/L") + out, QStringLiteral("/X")});
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString report = QString::fromUtf8(readBytes(out + QStringLiteral("Notes0000.TXT")));
    ASSERT_FALSE(report.isEmpty());

    for (const NistFigure& f : c.figures) {
        const Place* place = nullptr;
        for (const Place& p : kPlaces)
            if (std::string(p.key) == f.key)
                place = &p;
        ASSERT_NE(place, nullptr) << f.key;
        const QString text = printed(section(report, QString::fromUtf8(place->section)), *place);
        EXPECT_EQ(judge(text, f.certified), "") << c.name << ": " << f.key;
    }
}

std::string caseName(const ::testing::TestParamInfo<NistCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

INSTANTIATE_TEST_SUITE_P(StRD, NistReference, ::testing::ValuesIn(kNistCases), caseName);

} // namespace
