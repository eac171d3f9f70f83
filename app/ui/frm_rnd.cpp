/*
 * A non-modal dialog that generates a random (X, Y) dataset and loads it into the main window's
 * data matrix and grid. Execute reads the six fields and the method, validates them, generates the
 * data from a fresh random source, and rejects it if any value is too large. It then optionally
 * clears the old dataset and places the new one. Afterwards it can plot the data and hide the
 * dialog. One dialog is kept per main window through a guarded pointer, so showing it again reuses
 * the same inputs.
 */
#include "ui/frm_rnd.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "SumtrixLib/Runtime.hpp"
#include "core/copula_generator.hpp"
#include "core/random_source.hpp"
#include "platform/platform_services.hpp"
#include "ui/flex_grid.hpp"
#include "ui/frm_main.hpp"
#include "ui/wait_cursor.hpp"

namespace {

// Becomes null by itself if the dialog is destroyed, so showFor then builds a new one.
QPointer<frmRND> theWindow;

void showError(const QString& text)
{
    Platform::message(text, MsgButtons::Ok, MsgIcon::Critical);
}

} // namespace

frmRND::frmRND(frmMain& main)
    : QDialog(&main)
    , m_main(main)
{
    // The factory is called on every Execute, so each run gets a new clock seed unless tests
    // replace it.
    makeRandomSource = [] { return std::make_unique<SeededRandomSource>(SeededRandomSource::clockSeed()); };
    setObjectName(QStringLiteral("frmRND"));
    setWindowTitle(QStringLiteral("Random Generator"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);

    auto* values = new QGridLayout;
    values->addWidget(new QLabel(QStringLiteral("Mean"), this), 0, 1);
    values->addWidget(new QLabel(QStringLiteral("Variance"), this), 0, 2);
    values->addWidget(new QLabel(QStringLiteral("Observed (Y)"), this), 1, 0);
    values->addWidget(new QLabel(QStringLiteral("Predicted (X)"), this), 2, 0);
    values->addWidget(new QLabel(QStringLiteral("Correlation (X and Y)"), this), 3, 0);
    values->addWidget(new QLabel(QStringLiteral("Data points"), this), 4, 0);
    // The field indices match input(): 0 and 1 hold Y's mean and variance, 2 and 3 hold X's, 4 the
    // correlation and 5 the count. Only the correlation and the count start with a value.
    for (int i = 0; i < 6; ++i) {
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
    }
    values->addWidget(Text1[0], 1, 1);
    values->addWidget(Text1[1], 1, 2);
    values->addWidget(Text1[2], 2, 1);
    values->addWidget(Text1[3], 2, 2);
    values->addWidget(Text1[4], 3, 1);
    values->addWidget(Text1[5], 4, 1);
    Text1[4]->setText(QStringLiteral("0.5"));
    Text1[5]->setText(QStringLiteral("500"));
    layout->addLayout(values);

    auto* methods = new QGroupBox(this);
    auto* methodLayout = new QVBoxLayout(methods);
    // Varnholt appears first on screen and starts checked, but it keeps index 2. input() reads the
    // buttons by index, not by their position on screen.
    const char* captions[] = {"Frank copula", "Clayton copula", "Varnholt"};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(QLatin1String(captions[i]), methods);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
    }
    methodLayout->addWidget(Option1[2]);
    methodLayout->addWidget(Option1[0]);
    methodLayout->addWidget(Option1[1]);
    Option1[2]->setChecked(true);
    layout->addWidget(methods);

    // Every option box starts checked.
    auto addCheck = [this, layout](const char* name, const char* caption) {
        auto* box = new QCheckBox(QLatin1String(caption), this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(true);
        layout->addWidget(box);
        return box;
    };
    Check1 = addCheck("Check1", "Overwrite data points");
    Check2 = addCheck("Check2", "Show scatter plot");
    Check3 = addCheck("Check3", "Close generator");

    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Execute"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Return"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setToolTip(QStringLiteral("Return"));
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    // With auto-default off, neither button becomes the dialog's default, so pressing Enter in a
    // field does not press Execute.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);

    connect(Command1, &QPushButton::clicked, this, &frmRND::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmRND::Command2_Click);
}

frmRND& frmRND::showFor(frmMain& main)
{
    // An existing dialog is reused only for the same main window; otherwise a new one is built for
    // the given window.
    if (!theWindow || &theWindow->m_main != &main)
        theWindow = new frmRND(main);
    theWindow->show();
    theWindow->raise();
    theWindow->activateWindow();
    return *theWindow;
}

frmRND* frmRND::existing()
{
    return theWindow.data();
}

RandomDataInput frmRND::input() const
{
    RandomDataInput in;
    in.meanY = Text1[0]->text();
    in.varianceY = Text1[1]->text();
    in.meanX = Text1[2]->text();
    in.varianceX = Text1[3]->text();
    in.correlation = Text1[4]->text();
    in.count = Text1[5]->text();
    // If neither copula button is checked, Varnholt is chosen.
    in.method = Option1[0]->isChecked()   ? RandomMethod::FrankCopula
                : Option1[1]->isChecked() ? RandomMethod::ClaytonCopula
                                          : RandomMethod::Varnholt;
    return in;
}

void frmRND::Command1_Click()
{
    const RandomDataCheck check = checkRandomDataInput(input());
    // A check without settings means the input was refused; its message is shown and nothing
    // changes.
    if (!check.settings) {
        showError(check.message);
        return;
    }

    RandomDataset generated;
    {
        // The wait cursor lasts until the end of this block, so it is already restored before the
        // dialog hides.
        WaitCursor wait;
        try {
            const std::unique_ptr<RandomSource> source = makeRandomSource();
            // If the library throws during generation, the error is shown and the sheet is left
            // untouched.
            generated = generateRandomData(*check.settings, *source, libraryNormalQuantile, copulaGenerator());
        } catch (const SumtrixLib::RuntimeError& e) {
            showError(QString::fromStdString(e.description()));
            return;
        }
        // A non-empty text here names the values that are too large; the dataset is dropped.
        const QString tooLarge = checkGeneratedValues(generated);
        if (!tooLarge.isEmpty()) {
            showError(tooLarge);
            return;
        }

        DataMatrix& matrix = m_main.dataMatrix();
        FlexGrid* grid = m_main.grid();
        // The question is asked only when overwriting is off and the sheet already holds an X
        // value in row 1. Answering No aborts the run before anything is placed.
        if (!Check1->isChecked() && !matrix.cell(DataMatrix::ColX, 1).isMissing()) {
            if (Platform::message(QStringLiteral("Do you want clear the dataset?"), MsgButtons::YesNo,
                                  MsgIcon::None, QString(), MsgAnswer::Yes) != MsgAnswer::Yes)
                return;
            // Clearing is limited both by the grid's size and by the matrix's used rows and
            // columns.
            for (int r = 1; r < grid->rows() && r <= matrix.upperRow(); ++r)
                for (int c = 1; c < grid->cols() && c < DataMatrix::Columns; ++c)
                    matrix.setEmpty(c, r);
            m_main.showSheet();
        }
        placeDataset(generated);
        if (Check2->isChecked())
            m_main.CallPlot();
    }
    if (Check3->isChecked())
        hide();
}

void frmRND::placeDataset(const RandomDataset& generated)
{
    // The number of generated X values sets the point count; for example, 500 points give a grid
    // of 501 rows.
    const int n = static_cast<int>(generated.X.size());
    FlexGrid* grid = m_main.grid();
    // The count is shown in the main window's first field with a leading space.
    m_main.text1(0)->setText(QStringLiteral(" %1").arg(n));
    grid->setRows(n + 1);
    // The generated matrix replaces the main window's matrix as a whole, not cell by cell.
    m_main.dataMatrix() = randomDataMatrix(generated);
    m_main.AssignRowNumbers();
    // Every row is shown afresh in every column: the SDs or exclusion mark
    // of a row the sheet showed before would otherwise stay on screen while
    // the matrix holds nothing there. The columns fit the new values, also
    // where the old ones were wider.
    m_main.showSheet();
    grid->fitColumnsAfresh();
}

void frmRND::Command2_Click()
{
    hide();
}
