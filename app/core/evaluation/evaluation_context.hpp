#pragma once
// What the sections of one evaluation run share, by owner: the used rows
// and the settings; the fit of the regression step, computed once before
// the sections and only read by them; the means and variances they share,
// which the moments section alone replaces; the diagnostics of every row,
// computed when first read; the library object, the random source, the
// dataset for values written back, the acceptance limits kept between
// runs, the report being written and the requests for the window.
// Anything else a section computes stays in the section.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "SumtrixLib/BoundedArray.hpp"
#include "SumtrixLib/Rounding.hpp"
#include "SumtrixLib/Runtime.hpp"
#include "SumtrixLib/Sumtrix.hpp"
#include "core/data_matrix.hpp"
#include "core/evaluation/evaluation_settings.hpp"
#include "core/evaluation/run_requests.hpp"
#include "core/program_state.hpp"
#include "core/report_text.hpp"

class RandomSource;

// The evaluation's arrays are the library's, indexed 0..N (element 0 is
// 0): sections hand them to library calls as they are. Code that only
// reads their values takes a view of them (a std::vector of the same
// indexes converts to one too).
using ArrayView = std::span<const double>;
inline ArrayView view(const SumtrixLib::BoundedArray<double>& a)
{
    return a.data();
}

// The rows 0..N of `rows` (X, Y, or rows computed from them), values times
// 2^scale, in the data's units to the power `power`: a view of the rows
// themselves when nothing is scaled (a million rows are not copied), else
// of a copy brought back. `rows` outlives it.
class RowsAsRead {
public:
    RowsAsRead(const SumtrixLib::BoundedArray<double>& rows, SumtrixLib::PowerOfTwoScale scale, int power = 1);
    ArrayView view() const { return m_copied ? ArrayView(m_copy) : m_rows; }
    operator ArrayView() const { return view(); }
    double operator[](std::size_t i) const { return view()[i]; }

private:
    ArrayView m_rows;
    std::vector<double> m_copy;
    bool m_copied = false;
};

// The used rows.
//
// The sections form their sums of the values times a power of two,
// `scale` (SumtrixLib/PowerOfTwoScale.hpp), which is exact: none for
// ordinary data; for data near the ends of the double range (beyond
// 2^-128 .. 2^128, some 3e-39 .. 3e38) the power that brings the largest
// |X| or |Y| into that range, so that no sum, square or product of theirs
// overflows or underflows. Figures without units (r, t, P, W, the slope,
// the concordances) are then those of the data as read, and a figure in the
// data's units to the power p is asRead(value, p): that is where it prints
// n/a, when it is beyond the double range, or where it rounds to 0, when it
// is below it.
struct EvaluationData {
    int N = 0;
    SumtrixLib::BoundedArray<double> X, SDX, Y, SDY;   // 0..N, times 2^scale
    std::vector<int> sheetRow;          // the sheet row each used row came from
    SumtrixLib::PowerOfTwoScale scale;

    // A figure of the values times 2^scale in the data's units to the power
    // `power`, and a value in the data's units in the values' scale.
    double asRead(double value, int power = 1) const { return scale.asRead(value, power); }
    double scaled(double value, int power = 1) const { return scale.scaled(value, power); }
    // The rows 0..N of `rows` (X, Y, or rows computed from them) in the
    // data's units to the power `power`.
    RowsAsRead asRead(const SumtrixLib::BoundedArray<double>& rows, int power = 1) const
    {
        return RowsAsRead(rows, scale, power);
    }
};

// Multiplies X, SDX, Y and SDY by the power of two their sums need and
// records it.
void scaleForSums(EvaluationData& data);

// A value that could not be computed (its step failed or never wrote it):
// the report prints it as "n/a".
inline constexpr double NotComputed = std::numeric_limits<double>::quiet_NaN();

// The line and the means the regression step computed its residues of, and
// whether it could (the residues and MSE were computed): the diagnostics of
// every row are those of this line. The median line passes through used
// rows that its fit names (`through`, 1..N ascending): their residues are
// 0, as in exact arithmetic, and every section that splits or ranks the
// rows by their side of the line sees them on it.
//
// The unweighted least-squares line also carries itself to more than a
// double's digits (`exactly`): its residues are formed from that, where
// a + b X with a and b rounded to doubles would carry their rounding (a
// steep line far from zero, a point far from the others).
struct ResidualLine {
    double a = 0, b = 0, VarX = 0, MeanX = 0, MeanY = 0;
    bool stands = false;
    std::vector<std::int32_t> through;
    std::optional<SumtrixLib::LeastSquaresLine> exactly;
    const SumtrixLib::LeastSquaresLine* exactLine() const { return exactly ? &*exactly : nullptr; }
};

// A straight line's estimates: the intercept and the slope with their
// standard deviations.
struct LineEstimate {
    double a = NotComputed, b = NotComputed, siga = NotComputed, sigb = NotComputed;
};

// The spreads of the used rows that are zero within rounding
// (SumtrixLib/Rounding.hpp), decided once from the data as read: constant
// data and data on an exact line give the same report whatever their
// decimals. A section that needs to know whether a spread is zero reads
// these, never its own sums, whose rounding would make them small numbers
// instead of 0.
//
// Points on an exact line have the line that their decimals define
// (LineWithinRounding), and every line of the report that is fitted to
// them follows from it: the regression of Y on X and its six symmetrical
// forms, the deviations X - Y on X, and the differences X - Y on the sums
// or averages of X and Y. An intercept or slope is printed with a standard
// deviation of 0 where it is a decimal that its interval defines
// (SumtrixLib::DecimalEvidence), or where the points fix it to the digits
// the report prints of it, and with the rounding that the points leave
// otherwise (a slope of no short decimal on a steep line whose X spread is
// tiny beside |mean X|, an intercept near 1.6e9 open by 1e-3).
struct ZeroSpreads {
    bool X = false, Y = false;                  // the column is one value
    SumtrixLib::RoundingInterval xValues;       // X's values: one value when not empty
    SumtrixLib::RoundingInterval differences;   // X - Y: one value when not empty
    SumtrixLib::LineWithinRounding line;        // the points on a line of Y on X
    SumtrixLib::PowerOfTwoScale scale;          // of the values the intervals are of
    // X - Y is one value: a constant bias (or none).
    bool constantBias() const { return !differences.empty(); }
    // Every X - Y is zero: no bias at all.
    bool noBias() const { return differences.holds(0.0); }
    // The points lie on a line of Y on X that is not flat: |r| = 1.
    bool perfectCorrelation() const { return line.exact && !X && !Y; }

    // The exact line Y = a + b X (all NotComputed when the points are on
    // none).
    LineEstimate exactLine() const;
    // The line of the deviations X - Y = a + b X that it makes.
    LineEstimate deviationLine() const;
    // The line of the differences X - Y = ß0 + ß1 f (X + Y) (f = 1: the
    // sums, f = 1/2: the averages) that the exact line makes, or, for a
    // constant X = c, X - Y = 2 c - (X + Y); all NotComputed when there is
    // none (the sums are one value, or the points are on no exact line).
    LineEstimate differenceLine(double f) const;
    // The differences are on such a line.
    bool differencesOnALine() const { return line.exact || (X && !Y); }
};
ZeroSpreads zeroSpreads(const EvaluationData& data);

// What the regression step computes once for all sections, which only read
// it. A value stays NotComputed when the step that sets it fails, and so are
// values that the chosen method does not compute at all (siga, sigb and Q of
// the least-absolute-deviation line, abdev of the others, the six lines
// outside least squares).
struct RegressionFit {
    double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, Q = 0, abdev = 0;
    std::array<double, 7> intercept{}, slope{}, sigintercept{}, sigslope{};   // 1..6
    double MSE = 0;
    double ResistantR2 = 0, AdjResistantR2 = 0;
    double r2 = 0, mb = 0, MAE = 0, pMAE = 0, MSEP = 0, VarMSEP = 0, MEF = 0, MxE = 0, CD = 0;
    std::array<double, 6> MSEPComp{};                                          // 1..5
    double r = 0, t = 0, ProbT = 0, Adjr2 = 0;                                 // Pearson's r and its test
    ResidualLine residualLine;
    ZeroSpreads spreads;
};

// The means and variances that the sections share: the regression step's,
// until the moments section puts its own of X and Y in their place.
struct SharedMoments {
    double MeanX = 0, MeanY = 0, VarX = 0, VarY = 0, MeanXY = 0, VarXY = 0, CoVarXY = 0;
};

// The regression step (regression_sections.cpp): fits the line by `method`
// and computes the values every section reads.
struct RegressionStep {
    RegressionFit fit;
    SharedMoments moments;
};
RegressionStep computeRegression(SumtrixLib::Sumtrix& lib, const EvaluationData& data, RegressionMethod method);

class EvaluationContext {
public:
    EvaluationContext(const EvaluationSettings& runSettings, const EvaluationData& usedRows,
                      RegressionMethod fitMethod, SumtrixLib::Sumtrix& library, RandomSource& randomSource,
                      DataMatrix& dataset, AcceptanceLimits& acceptanceLimits, const RegressionStep& regression)
        : settings(runSettings), data(usedRows), method(fitMethod), lib(library), random(randomSource),
          matrix(dataset), limits(acceptanceLimits), fit(regression.fit), m_moments(regression.moments)
    {
    }

    const EvaluationSettings& settings;
    const EvaluationData& data;
    const RegressionMethod method;      // the fit in use, after the notices
    SumtrixLib::Sumtrix& lib;
    RandomSource& random;
    // The dataset: sections that write values back into the sheet (ranks)
    // change it here and ask the window to show the cells again.
    DataMatrix& matrix;
    AcceptanceLimits& limits;           // program-wide, kept between runs
    const RegressionFit fit;
    int gridRows = 0;                   // the sheet's row count, header row included
    QString mainCaption;                // the main window's caption
    QString dataFileName;
    bool batchMode = false;             // a command-line run: nobody waits at the screen
    QString reportHeader;               // the report's opening block; side windows start with it too
    ReportText report;
    QList<RunRequest> requests;         // for the window, in the order it is to carry them out
    // The files the run was to write besides the report and could not:
    // one line each, naming the file and the reason.
    QStringList unsavedFiles;
    // Shows the name of a step under way on the status line; may be empty.
    std::function<void(const QString&)> status;

    const SharedMoments& moments() const { return m_moments; }
    // The moments section's means and variances of X and Y in place of the
    // regression step's; one that could not be computed (NotComputed)
    // leaves the one before.
    void replaceMoments(double MeanX, double VarX, double MeanY, double VarY);

    // The diagnostics of every used row (STAT_Residue's, the library's
    // arrays 0..N, element 0 is 0), computed when a section first reads
    // them: a run whose sections read none of them does not hold them. All
    // NotComputed when the regression step's residues did not stand.
    const SumtrixLib::ResidueDiagnostics& rows() const;

    void request(RunRequest r) { requests.append(std::move(r)); }
    void showStatus(const QString& text) const
    {
        if (status)
            status(text);
    }
    // The caption of a window of the run: "Results - ", "Deviation Analyses - "
    // ... followed by the main window's caption.
    QString windowCaption(const QString& prefix) const { return prefix + mainCaption; }

private:
    SharedMoments m_moments;
    mutable std::optional<SumtrixLib::ResidueDiagnostics> m_residualRows;
};

// Runs one step of the run: a failing library call or arithmetic error ends
// the step, and the run goes on with what the step had written by then.
// Running out of memory is no failed step; it ends the run.
template <class Step>
bool step(Step&& s)
{
    return SumtrixLib::ignoreErrors(std::forward<Step>(s));
}

// Runs one library call whose results are `outputs`. They start as
// NotComputed. When the call fails, or a sum inside it went beyond the
// double range (the library passes over such a statement and goes on with
// what the sum held before), none of them is a result: all are
// NotComputed and print "n/a". Outputs the call leaves unwritten stay
// NotComputed too. Returns whether the results stand. An output the
// library adds onto (CoVarXY, sigintercept) must start at 0: leave it out
// of `outputs`, set it to 0 and mark it when the call does not stand.
bool libraryStep(const std::vector<double*>& outputs, const std::function<void()>& call);

// Sets each of the values that was computed to 0: a figure that is 0 in
// exact arithmetic (a spread that is zero within rounding) where its
// step gave the rounding of its sums, and still "n/a" where it gave none.
void zeroWhereComputed(std::initializer_list<double*> values);

// Whether every value was computed. A step whose inputs were not is not
// run: its results stay NotComputed rather than being made from nothing.
bool allComputed(std::initializer_list<double> values);

// The value `compute` returns; NotComputed when it fails or overflows.
double computed(const std::function<double()>& compute);

// num / den; NotComputed when den is 0 or either is not computed.
double ratio(double num, double den);
// The two-sided P value of a t statistic with df degrees of freedom,
// 1 - STAT_PROBST(t, df, two tails); NotComputed when t is not computed or
// the probability cannot be formed.
double twoSidedP(SumtrixLib::Sumtrix& lib, double t, double df);

// A test statistic and its P value (NotComputed where there is none): the
// library's record. A test whose spread is zero within rounding is decided
// by the data (SumtrixLib::testWithoutSpread): a difference that is not
// zero within rounding is certain, with an infinite statistic (printed
// "n/a") and P 0 (printed as the lowest P), as a perfect correlation's t
// is; one that is zero leaves 0 / 0, and both print "n/a".
using SumtrixLib::TestResult;
// The two-sided t test of difference / se with df degrees of freedom; a
// standard error of 0 (one whose spread is zero within rounding) leaves the
// test to SumtrixLib::testWithoutSpread.
TestResult tTest(SumtrixLib::Sumtrix& lib, double difference, double se, double df, bool differenceIsZero);

