// The results window: automatic names, the caption after a save, the save
// dialog, printing to PDF, printer setup, copy, clean, zoom and the batch
// actions of Auto.
#include "window_fixture.hpp"

#include <QDir>

#include <map>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <algorithm>

#include "support/printed_page.hpp"
#include "ui/dataset_commands.hpp"
#include "ui/frm_info.hpp"
#include "ui/report_text_view.hpp"
#include "ui/twips.hpp"

namespace {

// Returns the whole file, or an empty array when the file cannot be opened. A missing file then
// simply compares unequal to any expected non-empty content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Report text with CRLF line ends. Saved files are expected to hold it plus one trailing CRLF, as
// UTF-8. Print jobs and the clipboard are expected to get it unchanged.
const QString Report = QStringLiteral("Heading\r\n=======\r\n  1.2345");

} // namespace

// Each test gets a freshly shown results window holding Report. It also gets a "results" folder
// under the temporary directory, which program state names as the results folder, so automatic
// saves land there by default.
class ResultsWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Kept in a QPointer, so the pointer becomes null rather than dangling if the window is
        // deleted during a test.
        results = new frmInfo();
        // Several tests check that a cancelled or failed save leaves exactly this caption.
        results->setWindowTitle(QStringLiteral("Results - KVE"));
        results->setText(Report);
        results->show();
        folder = dir.filePath(QStringLiteral("results"));
        // Created up front because saving into a missing folder is a separate error case, tested
        // on its own.
        QDir().mkpath(folder);
        // Program state is shared. Several tests clear or overwrite this field to reach the
        // fallback folders.
        programState().ResultsFolder = folder;
    }
    QCheckBox* box(const char* name) { return results->findChild<QCheckBox*>(QLatin1String(name)); }
    // The view whose read-only state, font and style sheet the editing and zoom tests inspect.
    ReportTextView* text() { return results->findChild<ReportTextView*>(QStringLiteral("TxtInfo")); }

    QPointer<frmInfo> results;
    QString folder;
};

TEST_F(ResultsWindow, AutomaticNamesTakeTheFirstFreeNumber)
{
    // With Check2 ticked, Command3 saves under an automatic name without asking anything.
    box("Check2")->setChecked(true);
    results->Command3_Click();
    results->Command3_Click();
    EXPECT_EQ(readAll(folder + QStringLiteral("/Notes0000.TXT")), (Report + QStringLiteral("\r\n")).toUtf8());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Notes0001.TXT")));
    // Removing 0000 leaves a gap while 0001 still exists. The next save is expected to refill 0000
    // rather than go on to 0002.
    QFile::remove(folder + QStringLiteral("/Notes0000.TXT"));
    results->Command3_Click();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Notes0000.TXT")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Notes0002.TXT")));
    // An automatic save shows neither a message box nor a file dialog.
    EXPECT_TRUE(platform->messages.asked.empty());
    EXPECT_TRUE(platform->fileDialogs.asked.empty());
}

TEST_F(ResultsWindow, CaptionAfterASaveStartsWithTheTag)
{
    box("Check2")->setChecked(true);
    results->Command3_Click();
    const QString path = folder + QStringLiteral("/Notes0000.TXT");
    // The caption is the tag, then " (...", the last 20 characters of the saved path, and ")".
    // With no tag set yet, it starts with a space.
    EXPECT_EQ(results->windowTitle(), QStringLiteral(" (...") + path.right(20) + QLatin1Char(')'));
    // The tag only shows up on the next save. That save takes 0001 because 0000 already exists.
    results->setTag(QStringLiteral("Report"));
    results->Command3_Click();
    EXPECT_EQ(results->windowTitle(), QStringLiteral("Report (...") + (folder + QStringLiteral("/Notes0001.TXT")).right(20)
                                          + QLatin1Char(')'));
}

TEST_F(ResultsWindow, SaveDialogCancelAndOverwriteQuestion)
{
    // Cancel: nothing written, caption as it was.
    results->Command3_Click();
    // Without Check2 a save dialog is shown. No answer is queued here, so the dialog returns no
    // path, and the click is treated as a cancel.
    ASSERT_EQ(platform->fileDialogs.asked.size(), 1u);
    const FileDialogRequest& request = platform->fileDialogs.asked[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, QStringLiteral("Save"));
    // The filter is a pipe-separated list of description and pattern pairs. The expected index 2,
    // with only two pairs, points at the text-file pair.
    EXPECT_EQ(request.filter, QStringLiteral("All Files (*.*)|*.*|Text Files(*.TXT)|*.TXT"));
    EXPECT_EQ(request.filterIndex, 2);
    EXPECT_EQ(request.initialFolder, folder);
    EXPECT_EQ(results->windowTitle(), QStringLiteral("Results - KVE"));
    EXPECT_TRUE(QDir(folder).isEmpty());

    // An existing file: No keeps it, Yes replaces it.
    const QString path = folder + QStringLiteral("/mine.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    // Both clicks pick the same path. The message answers are used in order: No for the first
    // click, Yes for the second.
    platform->fileDialogs.answers = {path, path};
    platform->messages.answers = {MsgAnswer::No, MsgAnswer::Yes};
    results->Command3_Click();
    // After answering No, the old four bytes stay in place untouched.
    EXPECT_EQ(readAll(path), QByteArray("keep"));
    ASSERT_EQ(platform->messages.asked.size(), 1u);
    EXPECT_EQ(platform->messages.asked[0].text,
              QStringLiteral("The file '") + path + QStringLiteral("' already exists!\r\nDo you want to overwrite it?"));
    // The overwrite question defaults to No, so accepting the default keeps the existing file.
    EXPECT_EQ(platform->messages.asked[0].defaultAnswer, MsgAnswer::No);
    EXPECT_EQ(platform->messages.asked[0].icon, MsgIcon::Question);
    results->Command3_Click();
    EXPECT_EQ(readAll(path), (Report + QStringLiteral("\r\n")).toUtf8());
}

TEST_F(ResultsWindow, SaveDialogStartsInTheUsersFolders)
{
    // Without a results folder: the dataset's folder, else the work folder;
    // never the program's own folder.
    ProgramState& state = programState();
    // Clearing the results folder makes the dialog fall back to the dataset folder or the
    // documents folder.
    state.ResultsFolder.clear();
    state.DocumentsFolder = dir.path();
    const struct {
        QString dataFile;
        QString start;
    } cases[] = {
        {dir.filePath(QStringLiteral("trials/T.KVE")), dir.filePath(QStringLiteral("trials/"))},
        {QString(), dir.filePath(QStringLiteral("KVE Files"))},
    };
    // Each click is cancelled, since no answer is queued, so only the dialog's starting folder is
    // checked. For example, a data file at trials/T.KVE gives a start of "trials/" with a trailing
    // slash.
    for (const auto& c : cases) {
        state.DataFileName = c.dataFile;
        results->Command3_Click();
        ASSERT_FALSE(platform->fileDialogs.asked.empty());
        EXPECT_EQ(platform->fileDialogs.asked.back().initialFolder, c.start) << c.dataFile.toStdString();
    }
}

TEST_F(ResultsWindow, AutomaticNamesGoToTheUsersFolders)
{
    // "Auto saving name?" without a folder from the command line: the
    // dataset's folder, else the work folder. "Edit" writes into the work
    // folder. Never the program's own folder.
    ProgramState& state = programState();
    state.ResultsFolder.clear();
    state.DocumentsFolder = dir.path();
    // Both target folders must exist first, because saving into a missing folder is an error.
    QDir().mkpath(dir.filePath(QStringLiteral("trials")));
    QDir().mkpath(dir.filePath(QStringLiteral("KVE Files")));
    const struct {
        QString dataFile;
        QString saved;
    } cases[] = {
        {dir.filePath(QStringLiteral("trials/T.KVE")), dir.filePath(QStringLiteral("trials/Notes0000.TXT"))},
        {QString(), dir.filePath(QStringLiteral("KVE Files/Notes0000.TXT"))},
    };
    // Each case saves Notes0000.TXT into a different folder, so both cases expect the number 0000.
    box("Check2")->setChecked(true);
    for (const auto& c : cases) {
        state.DataFileName = c.dataFile;
        results->Command3_Click();
        EXPECT_EQ(readAll(c.saved), (Report + QStringLiteral("\r\n")).toUtf8()) << c.saved.toStdString();
    }
    state.DataFileName = dir.filePath(QStringLiteral("trials/T.KVE"));
    // Command20 writes Results0000.TXT under "KVE Files" in the documents folder, even though a
    // data file is set. Notes saves follow the dataset folder instead.
    results->Command20_Click();
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("KVE Files/Results0000.TXT"))), (Report + QStringLiteral("\r\n")).toUtf8());
    // No .TXT file may appear in the executable's own folder.
    EXPECT_TRUE(QDir(QCoreApplication::applicationDirPath()).entryList({QStringLiteral("*.TXT")}, QDir::Files).isEmpty());
    // Restored so that later tests start without a data file.
    state.DataFileName.clear();
}

TEST_F(ResultsWindow, BatchActionsTellWhatWasNotDone)
{
    // The command line learns of a report that was not saved or printed,
    // with the reason.
    ProgramState& state = programState();
    // Batch mode with both the save and print flags set makes ticking Auto run both steps.
    state.BatchMode = true;
    state.SaveResultsFlag = true;
    state.PrintResultsFlag = true;
    const struct {
        QString resultsFolder;
        bool noPrinter;
        const char* saveFailure; // start of the reason; empty: saved
        const char* printFailure;
    } cases[] = {
        {folder, false, "", ""},
        {dir.filePath(QStringLiteral("no such folder")), false, "the report could not be saved in '", ""},
        {folder, true, "", "the report could not be printed: No printer is installed."},
    };
    for (const auto& c : cases) {
        state.ResultsFolder = c.resultsFolder;
        platform->printer.noPrinter = c.noPrinter;
        auto* w = new frmInfo();
        w->setText(Report);
        std::map<frmInfo::BatchStep, QString> steps;
        // Records the last failure text reported for each step. An empty string means the step
        // succeeded.
        QObject::connect(w, &frmInfo::batchStepDone,
                         [&](frmInfo::BatchStep step, const QString& failure) { steps[step] = failure; });
        w->show();
        // Ticking Auto is expected to report both steps synchronously, before the next assertion
        // runs.
        w->findChild<QCheckBox*>(QStringLiteral("Auto"))->setChecked(true);
        // Exactly two distinct steps are expected, Save and Print, each reported whether it
        // succeeded or failed.
        ASSERT_EQ(steps.size(), 2u);
        const QString& saveFailure = steps[frmInfo::BatchStep::Save];
        // The save failure text goes on with the folder path after the quote, so only its start is
        // compared.
        if (*c.saveFailure)
            EXPECT_TRUE(saveFailure.startsWith(QLatin1String(c.saveFailure))) << saveFailure.toStdString();
        else
            EXPECT_TRUE(saveFailure.isEmpty()) << saveFailure.toStdString();
        EXPECT_EQ(steps[frmInfo::BatchStep::Print], QLatin1String(c.printFailure));
        // One unparented window per case, deleted here so the next case starts fresh.
        delete w;
    }
    // A command line waits for nobody: no printer dialog was offered.
    EXPECT_TRUE(platform->printer.setupTitles.empty());
    // Restored so the other tests run outside batch mode.
    state.BatchMode = false;
}

TEST_F(ResultsWindow, SaveIntoAMissingFolderReportsTheError)
{
    programState().ResultsFolder = dir.filePath(QStringLiteral("no such folder"));
    box("Check2")->setChecked(true);
    results->Command3_Click();
    // A save into a missing folder shows one critical "Info" box. The caption keeps its original
    // text.
    ASSERT_EQ(platform->messages.asked.size(), 1u);
    EXPECT_EQ(platform->messages.asked[0].title, QStringLiteral("Info"));
    EXPECT_EQ(platform->messages.asked[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(platform->messages.asked[0].text.isEmpty());
    EXPECT_EQ(results->windowTitle(), QStringLiteral("Results - KVE"));
}

TEST_F(ResultsWindow, PrintsTheWholeTextInCourierNew8)
{
    // Command2 prints the whole text unchanged, in 8-point Courier New. The output is captured as
    // a PDF file.
    results->Command2_Click();
    ASSERT_EQ(platform->printer.jobs.size(), 1u);
    EXPECT_EQ(platform->printer.jobs[0].text, Report);
    EXPECT_EQ(platform->printer.jobs[0].fontFamily, QStringLiteral("Courier New"));
    EXPECT_EQ(platform->printer.jobs[0].pointSize, 8.0);
    // Checks the PDF header bytes to show the job really produced a PDF.
    EXPECT_TRUE(readAll(platform->printer.pdfFiles[0]).startsWith("%PDF"));

    // No printer: the failure is reported, not passed as success.
    platform->printer.noPrinter = true;
    // With no printer installed, no new job is recorded, and a critical "Info" box reports the
    // failure instead.
    results->Command2_Click();
    EXPECT_EQ(platform->printer.jobs.size(), 1u);
    ASSERT_EQ(platform->messages.asked.size(), 1u);
    EXPECT_EQ(platform->messages.asked[0].title, QStringLiteral("Info"));
    EXPECT_EQ(platform->messages.asked[0].icon, MsgIcon::Critical);
}

TEST_F(ResultsWindow, PrintsAtTheTypeSizeAtEveryResolution)
{
    // Two marks 80 columns apart in 8-point Courier New: 80 advances of
    // 1229/2048 em (the advance of every character of Courier New and of
    // its metric twin Liberation Mono) = 384.06 points, and so many pixels
    // on the page rendered at 72 dots per inch. Lines 1 and 41: 40 line
    // spacings lower, at least 40 x 8 points.
    const QString marks = QStringLiteral("X\r\n") + QStringLiteral("\r\n").repeated(39) + QString(80, QLatin1Char(' '))
                          + QStringLiteral("X");
    results->setText(marks);
    // Printing at 96 and at 1200 dots per inch must give the same layout in points.
    for (int resolution : {96, 1200}) {
        platform->printer.resolution = resolution;
        results->Command2_Click();
        // Each click adds one PDF, and the newest one is rendered.
        const QImage page = renderedPage(platform->printer.pdfFiles.back());
        ASSERT_FALSE(page.isNull());
        const std::vector<int> columns = inkColumnStarts(page);
        // Two ink columns are expected, one for each mark.
        ASSERT_EQ(columns.size(), 2u) << resolution;
        // The gap between the columns must be 384.06 points, within 1.5.
        EXPECT_NEAR(columns[1] - columns[0], 384.06, 1.5) << resolution;
        const QRect ink = inkBounds(page);
        EXPECT_GT(ink.height(), 40 * 8) << resolution;
        // The ink height must lie between 40 × 8 = 320 and 320 × 1.3 = 416 points. This allows
        // line spacing a little above the type size, but no scaling.
        EXPECT_LT(ink.height(), 40 * 8 * 1.3) << resolution;
    }
}

TEST_F(ResultsWindow, APrintedReportLosesNoTextOfItsLongLines)
{
    // The sample's report with every section, as Calculate shows it; its
    // literature lines are far wider than a page. Every character of it
    // but the blanks is found in the printed PDF's text, in order.
    const QString sample = dir.filePath(QStringLiteral("crop_yield.KVE"));
    // The sample is copied into the temporary directory, so opening and reporting use a copy
    // rather than the source tree.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVE_SOURCE_DIR "/examples/crop_yield.KVE"), sample));
    // Queued so the file dialog that appears during Command8_Click returns the copied sample.
    platform->fileDialogs.answers.push_back(sample);
    ASSERT_TRUE(DatasetCommands::Command8_Click(*window));
    // Calculate opens a separate report window, which is then found among the top-level widgets by
    // its title.
    window->Command6_Click();
    frmInfo* report = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* info = qobject_cast<frmInfo*>(w);
            info && info->windowTitle() == QStringLiteral("Results - KVE v. 3.1.0 - crop_yield.KVE"))
            report = info;
    ASSERT_NE(report, nullptr);
    const QString text = report->text();
    qsizetype widest = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        widest = std::max(widest, line.size());
    // Guards the premise of the test: if no line were wider than 150 characters, the check would
    // prove nothing about long lines.
    ASSERT_GT(widest, 150) << "a line wider than any page";

    report->Command2_Click();
    ASSERT_EQ(platform->printer.pdfFiles.size(), 1u);
    QProcess extract;
    // Extracts the PDF's text with pdftotext, written as UTF-8 to standard output ("-"). The
    // -layout option keeps characters in reading order.
    extract.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                platform->printer.pdfFiles[0], QStringLiteral("-")});
    // Waits at most 120000 ms, two minutes, for the extraction.
    ASSERT_TRUE(extract.waitForFinished(120000));
    ASSERT_EQ(extract.exitCode(), 0) << extract.readAllStandardError().toStdString();
    // Blanks are dropped on both sides, so spacing differences between printing and extraction
    // cannot matter. An empty difference counts as a match.
    const std::string difference = printDifference(withoutBlanks(QString::fromUtf8(extract.readAllStandardOutput())),
                                                    withoutBlanks(text));
    if (!difference.empty())
        FAIL() << difference;
}

TEST_F(ResultsWindow, PrinterSetupPrintsWithTheChosenSettingsAndLeavesTheClipboard)
{
    // The clipboard holds user text before printing. Printer setup must leave it unchanged and
    // never clear it.
    platform->clipboard.content = QStringLiteral("user's text");
    platform->printer.setupAnswer.copies = 2;
    platform->printer.setupAnswer.landscape = true;
    // Command8 shows the printer dialog titled "Printer", then prints with the copies and
    // orientation chosen there.
    results->Command8_Click();
    ASSERT_EQ(platform->printer.setupTitles.size(), 1u);
    EXPECT_EQ(platform->printer.setupTitles[0], QStringLiteral("Printer"));
    ASSERT_EQ(platform->printer.jobs.size(), 1u);
    EXPECT_EQ(platform->printer.jobs[0].settings.copies, 2);
    EXPECT_TRUE(platform->printer.jobs[0].settings.landscape);
    EXPECT_EQ(platform->clipboard.content, QStringLiteral("user's text"));
    EXPECT_EQ(platform->clipboard.clears, 0);

    // Without a printer, a PDF file chosen in the dialog is still printed
    // into; only a print on paper fails.
    platform->printer.noPrinter = true;
    platform->printer.setupAnswer.outputFile = dir.filePath(QStringLiteral("report.pdf"));
    // With no printer but a PDF output file chosen, the job still runs and no box appears.
    results->Command8_Click();
    ASSERT_EQ(platform->printer.jobs.size(), 2u);
    EXPECT_EQ(platform->printer.jobs[1].settings.outputFile, dir.filePath(QStringLiteral("report.pdf")));
    EXPECT_TRUE(platform->messages.asked.empty());
    // Printer restored, so the cancel case below tests only the cancellation.
    platform->printer.noPrinter = false;

    // Cancelling the dialog prints nothing and says so under "Plot".
    platform->printer.cancelSetup = true;
    // A cancelled setup adds no job and shows one box titled "Plot".
    results->Command8_Click();
    EXPECT_EQ(platform->printer.jobs.size(), 2u);
    ASSERT_EQ(platform->messages.asked.size(), 1u);
    EXPECT_EQ(platform->messages.asked[0].title, QStringLiteral("Plot"));
}

TEST_F(ResultsWindow, PrintWithoutAPrinterQueueOffersThePrinterDialog)
{
    // On a machine without a printer queue, Print offers the printer
    // dialog; the PDF file chosen there gets the report as Print prints it.
    // A cancelled dialog prints nothing and says nothing. Where the dialog
    // chose a print on paper, or none can be shown, the box says why.
    platform->printer.noPrinter = true;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const struct {
        const char* what;
        bool display;
        bool cancel;
        QString outputFile;
        bool printed;
        const char* box;             // the box's text; empty: none
    } cases[] = {
        {"a PDF file chosen", true, false, pdf, true, ""},
        {"cancelled", true, true, QString(), false, ""},
        {"paper chosen", true, false, QString(), false, "No printer is installed."},
        {"no dialog can be shown", false, false, pdf, false, "No printer is installed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The PDF is removed first, so the existence check reflects only the current case.
        QFile::remove(pdf);
        platform->printer.display = c.display;
        platform->printer.cancelSetup = c.cancel;
        // The answer is reset each round, so an output file or other settings from an earlier case
        // cannot carry over.
        platform->printer.setupAnswer = PrintSettings();
        platform->printer.setupAnswer.outputFile = c.outputFile;
        // Cleared so that each case counts only its own box.
        platform->messages.asked.clear();
        // Baselines, because dialog and job counts keep growing across cases.
        const std::size_t dialogs = platform->printer.setupTitles.size();
        const std::size_t jobs = platform->printer.jobs.size();
        results->Command2_Click();
        // A dialog is expected only when one can be displayed. The "no dialog can be shown" case
        // gets none, and so no job either.
        ASSERT_EQ(platform->printer.setupTitles.size(), dialogs + (c.display ? 1 : 0));
        if (c.display) {
            EXPECT_EQ(platform->printer.setupTitles.back(), QStringLiteral("Printer"));
        }
        ASSERT_EQ(platform->printer.jobs.size(), jobs + (c.printed ? 1 : 0));
        // The file exists only for the case that chose a PDF and printed.
        EXPECT_EQ(QFile::exists(pdf), c.printed);
        if (c.printed) {
            const PrintJob& job = platform->printer.jobs.back();
            EXPECT_EQ(job.text, Report);
            EXPECT_EQ(job.fontFamily, QStringLiteral("Courier New"));
            EXPECT_EQ(job.pointSize, 8.0);
            EXPECT_EQ(job.settings.outputFile, pdf);
            EXPECT_TRUE(readAll(pdf).startsWith("%PDF"));
        }
        // Paper chosen without a printer, and no dialog available, both show the same critical
        // "Info" text.
        if (*c.box) {
            ASSERT_EQ(platform->messages.asked.size(), 1u);
            EXPECT_EQ(platform->messages.asked[0].text, QLatin1String(c.box));
            EXPECT_EQ(platform->messages.asked[0].title, QStringLiteral("Info"));
            EXPECT_EQ(platform->messages.asked[0].icon, MsgIcon::Critical);
        } else {
            EXPECT_TRUE(platform->messages.asked.empty());
        }
    }
}

TEST_F(ResultsWindow, CopyCleanAndZoom)
{
    // Copy puts the text on the clipboard unchanged and confirms with an information box.
    results->Command4_Click();
    EXPECT_EQ(platform->clipboard.content, Report);
    ASSERT_EQ(platform->messages.asked.size(), 1u);
    EXPECT_EQ(platform->messages.asked[0].text, QStringLiteral("Information copied in the Clipboard"));
    EXPECT_EQ(platform->messages.asked[0].icon, MsgIcon::Information);

    // First clean is answered No and keeps the text; the second is answered Yes and empties it.
    platform->messages.answers = {MsgAnswer::No, MsgAnswer::Yes};
    results->Command5_Click();
    EXPECT_EQ(results->text(), Report);
    // Index 1, because index 0 is the earlier copy confirmation.
    EXPECT_EQ(platform->messages.asked[1].text, QStringLiteral("Do you want to erase the current notes?"));
    results->Command5_Click();
    EXPECT_TRUE(results->text().isEmpty());

    // Starts at 9 points. Argument 1 steps up by one point and 0 steps down. A hundred clicks
    // either way stop at the bounds instead of going past them.
    EXPECT_EQ(text()->font().pointSize(), 9);
    results->Command6_Click(1);
    EXPECT_EQ(text()->font().pointSize(), 10);
    for (int i = 0; i < 100; ++i)
        results->Command6_Click(0);
    EXPECT_EQ(text()->font().pointSize(), frmInfo::MinPointSize);
    for (int i = 0; i < 100; ++i)
        results->Command6_Click(1);
    EXPECT_EQ(text()->font().pointSize(), frmInfo::MaxPointSize);
}

TEST_F(ResultsWindow, EditingBoldColoursAndSize)
{
    // The text is read-only until Check1 is ticked.
    EXPECT_TRUE(text()->isReadOnly());
    box("Check1")->setChecked(true);
    EXPECT_FALSE(text()->isReadOnly());
    // Check5 makes the view's font bold.
    box("Check5")->setChecked(true);
    EXPECT_TRUE(text()->font().bold());
    const QString plainText = text()->styleSheet();
    const QString plainBox = box("Check4")->styleSheet();
    box("Check4")->setChecked(true);
    // Check4 colours the text view blue, but not the box's own style sheet. Unticking restores
    // both style sheets exactly.
    EXPECT_TRUE(text()->styleSheet().contains(QStringLiteral("#0000FF")));
    EXPECT_EQ(box("Check4")->styleSheet().contains(QStringLiteral("#0000FF")), false);
    box("Check4")->setChecked(false);
    EXPECT_EQ(text()->styleSheet(), plainText);
    EXPECT_EQ(box("Check4")->styleSheet(), plainBox);

    const QSize size = results->size();
    // Changing window flags in Qt can hide a window. The test expects it to stay visible at its
    // previous size after stay-on-top is switched on.
    box("Check3")->setChecked(true);
    EXPECT_TRUE(results->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->size(), size);
    box("Check3")->setChecked(false);
    EXPECT_FALSE(results->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A chart information window asks for 7,000 by 5,000 and opens 7,150 wide.
    results->setSizeTwips(7000, 5000);
    EXPECT_EQ(results->width(), twips(7150));
    EXPECT_EQ(results->height(), twips(5000));
    results->resize(10, 10);
    EXPECT_EQ(results->width(), twips(7150));
    EXPECT_EQ(results->height(), twips(4500));
}

TEST_F(ResultsWindow, EditorOpensANumberedResultsFileInTheWorkFolder)
{
    programState().DocumentsFolder = dir.path();
    QDir().mkpath(dir.filePath(QStringLiteral("KVE Files")));
    // Two clicks write Results0000 and Results0001 under "KVE Files", and open each one in that
    // order.
    results->Command20_Click();
    results->Command20_Click();
    const QString first = dir.path() + QStringLiteral("/KVE Files/Results0000.TXT");
    const QString second = dir.path() + QStringLiteral("/KVE Files/Results0001.TXT");
    EXPECT_EQ(platform->launcher.opened, QStringList({first, second}));
    EXPECT_EQ(readAll(first), (Report + QStringLiteral("\r\n")).toUtf8());
    // The editor action shows no message box.
    EXPECT_TRUE(platform->messages.asked.empty());
}

TEST_F(ResultsWindow, AutoActsOnEveryCombinationOfTheBatchFlags)
{
    // Bit 1 is save, bit 2 is print, bit 4 is show. For example, flags 5 means save and show:
    // Notes0000.TXT is saved, no job is printed, the window stays visible, and the saved file is
    // opened.
    for (int flags = 0; flags < 8; ++flags) {
        const bool save = flags & 1, print = flags & 2, show = flags & 4;
        // The folder is emptied each round, so the expected automatic name is always
        // Notes0000.TXT.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        platform->printer.jobs.clear();
        platform->launcher.opened.clear();
        ProgramState& state = programState();
        state.BatchMode = true;
        state.SaveResultsFlag = save;
        state.PrintResultsFlag = print;
        state.ShowResultsFlag = show;
        QPointer<frmInfo> w = window->showResults(QStringLiteral("Results - KVE"), Report, true);
        // Lets pending events run before the results are checked.
        QApplication::processEvents();
        const QString saved = folder + QStringLiteral("/Notes0000.TXT");
        EXPECT_EQ(QFile::exists(saved), save) << flags;
        EXPECT_EQ(platform->printer.jobs.size(), print ? 1u : 0u) << flags;
        // A deleted window counts as not shown. A window must stay visible only when the show flag
        // is set.
        EXPECT_EQ(w.isNull() || !w->isVisible(), show) << flags;
        // The saved file is opened only when both save and show are set.
        EXPECT_EQ(platform->launcher.opened, save && show ? QStringList{saved} : QStringList{}) << flags;
        // QPointer::data() is null if the window is already gone, and deleting null does nothing.
        delete w.data();
        state.BatchMode = false;
    }
    // Outside a batch the ticked box does nothing.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    programState().SaveResultsFlag = true;
    // Batch mode is off here, so showResults must leave Auto unticked.
    QPointer<frmInfo> w = window->showResults(QStringLiteral("Results - KVE"), Report, true);
    EXPECT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("Auto"))->isChecked());
    w->findChild<QCheckBox*>(QStringLiteral("Auto"))->setChecked(true);
    // Ticking Auto by hand outside a batch saves nothing and shows no box.
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_TRUE(platform->messages.asked.empty());
}
