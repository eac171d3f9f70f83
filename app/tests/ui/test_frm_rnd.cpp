// The random-data generator window: checks and messages, the question
// before clearing, and the dataset it leaves in the main window's sheet.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include "core/random_source.hpp"
#include "support/scripted_platform_services.hpp"
#include "ui/flex_grid.hpp"
#include "ui/frm_main.hpp"
#include "ui/frm_rnd.hpp"
#include "window_fixture.hpp"
#include "../core/sample_statistics.hpp"

namespace {

// Each test gets its own main window and scripted platform, opens the generator through the main
// window's "Random" button, and gives the generator a factory that builds a SeededRandomSource
// from one fixed constant, so the drawn numbers do not change between runs.
class FrmRndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.show();
        main.Command12_Click();              // the "Random" button
        rnd = frmRND::existing();
        // A fatal failure in SetUp stops the test before its body runs, so no test body can reach
        // a null rnd.
        ASSERT_NE(rnd, nullptr);
        // Set after the window opens and before any Execute click, so every generation in the test
        // uses this source.
        rnd->makeRandomSource = [] { return std::make_unique<SeededRandomSource>(20261210); };
    }
    void TearDown() override
    {
        // Plot windows are top-level widgets that outlive the fixture's members, so they are
        // deleted here; otherwise the next test's search over top-level widgets could find this
        // test's plots.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmPlot*>(w))
                delete w;
    }
    // The scatter plots shown, by the main window's "Scatter".
    int plots() const { return int(charts.titles.count(QStringLiteral("Observed vs Model-Predicted"))); }

    // Controls are found by object name. As setInputs fills them, Text1_0 to Text1_5 hold mean Y,
    // variance Y, mean X, variance X, r and the point count.
    QLineEdit* box(int index) { return rnd->findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(index)); }
    QCheckBox* check(int number) { return rnd->findChild<QCheckBox*>(QStringLiteral("Check%1").arg(number)); }
    QRadioButton* option(int index) { return rnd->findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(index)); }
    void execute() { rnd->findChild<QPushButton*>(QStringLiteral("Command1"))->click(); }

    void setInputs(const QString& meanY, const QString& varY, const QString& meanX, const QString& varX,
                   const QString& r, const QString& n)
    {
        // The order of this array must match box indices 0 to 5.
        const QString texts[] = {meanY, varY, meanX, varX, r, n};
        for (int i = 0; i < 6; ++i)
            box(i)->setText(texts[i]);
    }

    // An old dataset in every cell of the 19 rows a window starts with:
    // numbers, SDs, ranks and exclusion marks.
    void fillOldDataset()
    {
        // Row 0 is the header, so only rows 1 to 19 are filled. Each cell gets a distinct value,
        // for example row 3, column 2 gets 302. MatrixTOGrid puts the value on screen too, so
        // stale text would be visible if it were not cleared.
        for (int r = 1; r < main.grid()->rows(); ++r) {
            for (int c = 1; c <= 6; ++c) {
                main.dataMatrix().setNumber(c, r, 100.0 * r + c);
                main.MatrixTOGrid(r, c);
            }
            // Each row is also marked excluded; the tests look for this "Y" on screen to tell
            // whether the old dataset is still there.
            main.dataMatrix().setText(DataMatrix::ColExclude, r, QStringLiteral("Y"));
            main.MatrixTOGrid(r, DataMatrix::ColExclude);
        }
    }

    // Declaration order matters. pdfFolder must exist before platform takes its path, and main is
    // destroyed before the platform it was built against.
    QTemporaryDir pdfFolder;
    ScriptedPlatform platform{pdfFolder.path()};
    frmMain main;
    frmRND* rnd = nullptr;
    ShownCharts charts;
};

// The X and Y columns of the sheet after a generation, read from the matrix.
std::vector<double> column(frmMain& main, int col)
{
    // Reads rows 1 to rows()-1, so after a 500-point run it returns exactly the 500 generated
    // values, without the header row.
    std::vector<double> v;
    for (int r = 1; r < main.grid()->rows(); ++r)
        v.push_back(main.dataMatrix().cell(col, r).number());
    return v;
}

} // namespace

TEST_F(FrmRndTest, OpensWithItsDefaults)
{
    EXPECT_TRUE(rnd->isVisible());
    EXPECT_EQ(rnd->windowTitle(), QStringLiteral("Random Generator"));
    // The means and variances start empty; only r (box 4) and the count (box 5) have defaults.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(box(i)->text(), QString()) << i;
    EXPECT_EQ(box(4)->text(), QStringLiteral("0.5"));
    EXPECT_EQ(box(5)->text(), QStringLiteral("500"));
    EXPECT_TRUE(option(2)->isChecked());
    EXPECT_EQ(option(2)->text(), QStringLiteral("Varnholt"));
    EXPECT_EQ(option(0)->text(), QStringLiteral("Frank copula"));
    EXPECT_EQ(option(1)->text(), QStringLiteral("Clayton copula"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(check(i)->isChecked()) << i;
}

TEST_F(FrmRndTest, EachMethodFillsTheSheetWithPlausiblePairs)
{
    // A new user's try: 500 points, r = 0.8, for each method, over a sheet
    // that held a complete old dataset.
    struct Case {
        int option;
        const char* what;
    };
    // Varnholt, the default option 2, runs first, then the two copulas, all over the same sheet.
    const Case cases[] = {{2, "Varnholt"}, {0, "Frank"}, {1, "Clayton"}};
    for (const Case& c : cases) {
        // Each case restores the starting state. The previous case left 501 rows, so the grid and
        // matrix are cut back to 20, the old dataset is refilled, and the chart titles are
        // cleared.
        fillOldDataset();
        charts.titles.clear();
        main.grid()->setRows(20);
        main.dataMatrix().resize(20);
        // A successful run hides the window while the close box is ticked (checked below), so it
        // has to be shown again.
        rnd->show();
        option(c.option)->setChecked(true);
        setInputs("12", "9", "10", "4", "0.8", "500");
        execute();

        EXPECT_TRUE(platform.messages.asked.empty()) << c.what;
        // The count box shows the number with a leading space.
        EXPECT_EQ(main.text1(0)->text(), QStringLiteral(" 500")) << c.what;
        // 501 rows: one header row plus 500 points, in both the grid and the matrix.
        ASSERT_EQ(main.grid()->rows(), 501) << c.what;
        ASSERT_EQ(main.dataMatrix().upperRow(), 501) << c.what;
        EXPECT_EQ(plots(), 1) << c.what;
        EXPECT_FALSE(rnd->isVisible()) << c.what;

        for (int r = 1; r <= 500; ++r) {
            ASSERT_EQ(main.grid()->textMatrix(r, 0), QStringLiteral(" %1").arg(r)) << c.what;
            for (int col : {DataMatrix::ColX, DataMatrix::ColY}) {
                const DataCell& cell = main.dataMatrix().cell(col, r);
                ASSERT_TRUE(cell.isNumber()) << c.what << " row " << r;
                // "##.#000": four decimals.
                const QString shown = main.grid()->textMatrix(r, col);
                // Four decimals are shown, so the rounding error is at most 0.5e-4; for example
                // 3.14159 shows as 3.1416. The extra 1e-12 allows for the binary value of the
                // parsed text.
                ASSERT_NEAR(shown.toDouble(), cell.number(), 0.5e-4 + 1e-12)
                    << c.what << " row " << r << " shows " << shown.toStdString();
            }
            // Nothing of the old dataset is left, in the matrix or on screen.
            for (int col : {DataMatrix::ColSDX, DataMatrix::ColSDY, DataMatrix::ColRankX,
                            DataMatrix::ColRankY, DataMatrix::ColExclude}) {
                ASSERT_TRUE(main.dataMatrix().isMissing(col, r)) << c.what << " row " << r << " col " << col;
                ASSERT_EQ(main.grid()->textMatrix(r, col), QString()) << c.what << " row " << r << " col " << col;
            }
        }
        // Row 501 exists in the matrix but holds nothing in any column.
        for (int col = 1; col < DataMatrix::Columns; ++col)
            EXPECT_TRUE(main.dataMatrix().cell(col, 501).isEmpty()) << c.what << " spare row";

        // Means within four standard errors (SD 2 and 3 over sqrt(500)).
        // Every method gives the columns Pearson's correlation 0.8: within
        // four standard deviations of the sample r at n = 500, which
        // simulations put at about 0.016 for the straight line and Frank and
        // 0.019 for Clayton (the copulas' dependence is not that of a normal
        // pair): 0.08. The core's tests check the correlation closely.
        const std::vector<double> x = column(main, DataMatrix::ColX);
        const std::vector<double> y = column(main, DataMatrix::ColY);
        // Variance 4 gives SD 2, so the tolerance is 4·2/√500 ≈ 0.358. For Y, SD 3 gives about
        // 0.537.
        EXPECT_NEAR(SampleStatistics::mean(x), 10.0, 4.0 * 2.0 / std::sqrt(500.0)) << c.what;
        EXPECT_NEAR(SampleStatistics::mean(y), 12.0, 4.0 * 3.0 / std::sqrt(500.0)) << c.what;
        EXPECT_NEAR(SampleStatistics::correlation(x, y), 0.8, 0.08) << c.what;
    }
}

TEST_F(FrmRndTest, FailedChecksShowTheirMessageAndChangeNothing)
{
    struct Case {
        const char* count;
        const char* r;
        const char* variance;
        const char* message;
    };
    // The cases cover a count below 3 (including the non-integer 2.5), a count above one million,
    // r outside 0 to 1, an X variance that is zero, negative or empty, and 1e-320, which is below
    // the smallest normal double. Messages are compared word for word.
    const Case cases[] = {
        {"2", "0.5", "4", "Number of data points cannot be less than 3"},
        {"2.5", "0.5", "4", "Number of data points cannot be less than 3"},
        {"1000001", "0.5", "4", "Number of data points cannot be more than 1,000,000"},
        {"500", "-0.1", "4", "Correlation has to be between o and 1"},
        {"500", "1.2", "4", "Correlation has to be between o and 1"},
        {"500", "0.5", "0", "Variance cannot be negative or zero"},
        {"500", "0.5", "-1", "Variance cannot be negative or zero"},
        {"500", "0.5", "", "Variance cannot be negative or zero"},
        {"500", "0.5", "1e-320",
         "Variance of Predicted (X): \"1e-320\" is too small; the smallest variance is 2.2250738585072014e-308"},
    };
    fillOldDataset();
    // A copy of the matrix, compared with == after every case.
    const DataMatrix before = main.dataMatrix();
    const QString countBox = main.text1(0)->text();
    for (const Case& c : cases) {
        // Clearing the log means each case has to produce exactly one message of its own.
        platform.messages.asked.clear();
        // The case's variance goes into the X variance box, which is the "Predicted (X)" named in
        // the last message.
        setInputs("12", "9", "10", QLatin1String(c.variance), QLatin1String(c.r), QLatin1String(c.count));
        execute();
        ASSERT_EQ(platform.messages.asked.size(), 1u) << c.message;
        EXPECT_EQ(platform.messages.asked[0].text, QLatin1String(c.message));
        EXPECT_EQ(platform.messages.asked[0].icon, MsgIcon::Critical) << c.message;
        EXPECT_EQ(platform.messages.asked[0].title, QString()) << c.message;
        EXPECT_TRUE(main.dataMatrix() == before) << c.message;
        // A rejected input leaves the sheet at 20 rows, keeps the count box and the exclusion
        // marks on screen, and keeps the window open.
        EXPECT_EQ(main.grid()->rows(), 20) << c.message;
        EXPECT_EQ(main.text1(0)->text(), countBox) << c.message;
        EXPECT_EQ(main.grid()->textMatrix(1, DataMatrix::ColExclude), QStringLiteral("Y")) << c.message;
        EXPECT_TRUE(rnd->isVisible()) << c.message;
    }
    EXPECT_EQ(plots(), 0);
}

TEST_F(FrmRndTest, WithoutOverwriteAQuestionGuardsAnExistingDataset)
{
    check(1)->setChecked(false);
    // A count of 3 is the smallest accepted, which keeps the Yes case to four rows.
    setInputs("0", "1", "0", "1", "0.5", "3");
    fillOldDataset();
    const DataMatrix before = main.dataMatrix();

    // Scripted answers are used in order; the first question gets No.
    platform.messages.answers = {MsgAnswer::No};
    execute();
    ASSERT_EQ(platform.messages.asked.size(), 1u);
    EXPECT_EQ(platform.messages.asked[0].text, QStringLiteral("Do you want clear the dataset?"));
    EXPECT_EQ(platform.messages.asked[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(platform.messages.asked[0].icon, MsgIcon::None);
    EXPECT_TRUE(main.dataMatrix() == before);
    EXPECT_EQ(main.grid()->rows(), 20);
    EXPECT_EQ(plots(), 0);
    // Declining the question leaves no override cursor in place.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    platform.messages.answers = {MsgAnswer::Yes};
    execute();
    // A second message means the Yes answer came from exactly one more question.
    EXPECT_EQ(platform.messages.asked.size(), 2u);
    // One header row plus the 3 points.
    EXPECT_EQ(main.grid()->rows(), 4);
    EXPECT_EQ(main.text1(0)->text(), QStringLiteral(" 3"));
    EXPECT_TRUE(main.dataMatrix().cell(DataMatrix::ColX, 1).isNumber());
    EXPECT_EQ(plots(), 1);

    // An empty first X cell replaces the dataset without a question.
    main.dataMatrix().setText(DataMatrix::ColX, 1, QString());
    // The previous successful run hid the window, because the close box is still ticked.
    rnd->show();
    execute();
    EXPECT_EQ(platform.messages.asked.size(), 2u);
    EXPECT_TRUE(main.dataMatrix().cell(DataMatrix::ColX, 1).isNumber());
}

TEST_F(FrmRndTest, PlotAndCloseFollowTheirBoxesAndReturnKeepsTheInputs)
{
    check(2)->setChecked(false);
    check(3)->setChecked(false);
    // r = 1 is accepted as the upper bound, and negative means are allowed.
    setInputs("-5", "2", "-7", "3", "1", "3");
    execute();
    EXPECT_TRUE(platform.messages.asked.empty());
    EXPECT_EQ(plots(), 0);
    EXPECT_TRUE(rnd->isVisible());
    EXPECT_EQ(main.grid()->rows(), 4);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // "Return" only hides the window. Clicking the main window's button again brings back the same
    // instance, with its inputs kept.
    rnd->findChild<QPushButton*>(QStringLiteral("Command2"))->click();   // "Return"
    EXPECT_FALSE(rnd->isVisible());
    main.Command12_Click();
    EXPECT_EQ(frmRND::existing(), rnd);
    EXPECT_TRUE(rnd->isVisible());
    EXPECT_EQ(box(0)->text(), QStringLiteral("-5"));
    EXPECT_EQ(box(4)->text(), QStringLiteral("1"));
}

TEST_F(FrmRndTest, TheScatterPlotOnOneScaleTicksRoundNumbersOnBothAxes)
{
    // "Same scale for X- and Y-axis" ticked: both axes of the generated
    // dataset's scatter plot share one scale whose ticks are round numbers,
    // a step of 1, 2 or 5 times a power of ten from a multiple of it. X and
    // Y of different spreads and centres, so that the two axes' own scales
    // differ.
    struct Case {
        const char* what;
        const char* meanY;
        const char* varY;
        const char* meanX;
        const char* varX;
        const char* r;
        const char* n;
    };
    const Case cases[] = {
        {"Y around 5, X around 1.5", "5", "2", "1.5", "0.3", "0.5", "20"},
        {"Y around 35, X around 3", "35", "60", "3", "2", "0.8", "50"},
        {"Y around 100, X around 12", "100", "300", "12", "9", "0.9", "200"},
        {"Y around -4, X around 0.5", "-4", "3", "0.5", "0.05", "0.3", "30"},
        {"Y around 1000, X around 990", "1000", "10", "990", "4", "0.7", "100"},
    };
    // The main window's check 22 is ticked by default; this test relies on it to request one scale
    // for both axes.
    ASSERT_TRUE(main.check(22)->isChecked());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier plots are deleted first, so the search below can only find this case's plot.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmPlot*>(w))
                delete w;
        charts.titles.clear();
        rnd->show();
        setInputs(c.meanY, c.varY, c.meanX, c.varX, c.r, c.n);
        execute();
        ASSERT_EQ(plots(), 1);
        frmPlot* plot = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<frmPlot*>(w))
                plot = p;
        ASSERT_NE(plot, nullptr);
        const ChartModel& model = plot->chart()->model();
        const ChartValueScale x = model.Axis(0).ValueScale;
        // The Y axis must have exactly the same scale as the X axis.
        EXPECT_EQ(model.Axis(1).ValueScale, x);
        ASSERT_GT(x.MajorDivision, 0);
        // Example: from 0 to 10 in 5 divisions gives step 2, power 1 and unit 2. The 1e-9 keeps an
        // exact power of ten, such as 1000, whose log10 may come out as 2.9999999, from dropping
        // to the power below.
        const double step = (x.Maximum - x.Minimum) / x.MajorDivision;
        const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        const double unit = step / power;
        EXPECT_TRUE(std::abs(unit - 1) < 1e-9 || std::abs(unit - 2) < 1e-9 || std::abs(unit - 5) < 1e-9)
            << "step " << step << " from " << x.Minimum << " to " << x.Maximum;
        // The scale must start on a multiple of the step; for example, -4 works with step 2.
        EXPECT_NEAR(x.Minimum / step, std::round(x.Minimum / step), 1e-6) << "from " << x.Minimum << " by " << step;
    }
}
