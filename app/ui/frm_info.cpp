/*
 * Builds the results window: a report view with check boxes and picture buttons placed at twip
 * positions, each control wired in the constructor to a handler named after it. The text arrives
 * through setText or setUtf8. showReport creates a window, sets its caption and text, and shows
 * it; the window deletes itself when closed. The handlers then zoom, embolden, recolour, copy,
 * clear, save, print or pass the text to an external editor, while resizeEvent keeps the view and
 * the bottom rows tied to the window's edges. In batch mode, checking the hidden Auto box chains
 * saveText and printText, reports each attempted step through batchStepDone, and may close the
 * window.
 */
#include "ui/frm_info.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "core/file_names.hpp"
#include "core/numbered_file.hpp"
#include "core/program_state.hpp"
#include "platform/platform_services.hpp"
#include "platform/user_folders.hpp"
#include "ui/colour_scheme.hpp"
#include "ui/picture_button.hpp"
#include "ui/report_text_view.hpp"
#include "ui/twips.hpp"
#include "ui/wait_cursor.hpp"

namespace {

// Places a check box at a twip position and sizes it to fit its caption; a caller that needs
// another size, as Auto does, resizes it afterwards.
QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption, int left, int top)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->move(twips(left), twips(top));
    box->adjustSize();
    return box;
}

// Every picture button is a 400-twip square. The theme names and the fallback standard pixmap go
// to pictureButton with an empty caption, so the tooltip is the only text given here that names
// the action.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& tooltip, const char* themeNames,
                        QStyle::StandardPixmap fallback, int left, int top)
{
    QPushButton* button = pictureButton(parent, name, themeNames, fallback, QString(), tooltip);
    button->setGeometry(twips(left), twips(top), twips(400), twips(400));
    return button;
}

} // namespace

frmInfo::frmInfo(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmInfo"));
    // Each window frees itself on close, so the raw pointer that showReport returns must not be
    // used once the window has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Results"));

    TxtInfo = new ReportTextView(this);
    TxtInfo->setObjectName(QStringLiteral("TxtInfo"));
    TxtInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The TypeWriter hint lets Qt choose another fixed-pitch font where Courier New is missing, so
    // the report's columns stay aligned.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(9);
    TxtInfo->setFont(font);
    TxtInfo->setGeometry(twips(120), twips(120), twips(6615), twips(2650));

    Check1 = makeCheck(this, "Check1", QStringLiteral("Allow editing?"), 120, 3000);
    Check2 = makeCheck(this, "Check2", QStringLiteral("Auto saving name?"), 1680, 3000);
    Check3 = makeCheck(this, "Check3", QStringLiteral("Always on top?"), 3600, 3000);
    Check4 = makeCheck(this, "Check4", QStringLiteral("Ab"), 1560, 3420);
    Check4->setToolTip(QStringLiteral("Invert colors"));
    Check5 = makeCheck(this, "Check5", QStringLiteral("B"), 1080, 3420);
    Check5->setToolTip(QStringLiteral("Bold"));
    // Auto starts hidden and is never clicked by the user; Auto_Click only runs when code changes
    // its checked state.
    Auto = makeCheck(this, "Auto", QString(), 720, 6480);
    Auto->resize(twips(255), twips(255));
    Auto->hide();

    // Both zoom buttons share Command6_Click and differ only in the index they pass: 1 enlarges
    // the font, 0 shrinks it.
    Command6_1 = makeButton(this, "Command6_1", QStringLiteral("Zoom in"), "zoom-in", QStyle::SP_ArrowUp, 120, 3420);
    Command6_0 = makeButton(this, "Command6_0", QStringLiteral("Zoom out"), "zoom-out", QStyle::SP_ArrowDown, 600,
                            3420);
    Command5 = makeButton(this, "Command5", QStringLiteral("Clean"), "edit-clear", QStyle::SP_LineEditClearButton,
                          3480, 3420);
    Command4 = makeButton(this, "Command4", QStringLiteral("Copy"), "edit-copy", QStyle::SP_FileLinkIcon, 3960, 3420);
    Command3 = makeButton(this, "Command3", QStringLiteral("Save"), "document-save", QStyle::SP_DialogSaveButton,
                          4440, 3420);
    Command20 = makeButton(this, "Command20", QStringLiteral("Edit with Notepad application"), "accessories-text-editor",
                           QStyle::SP_FileIcon, 4920, 3420);
    Command2 = makeButton(this, "Command2", QStringLiteral("Print"), "document-print", QStyle::SP_ComputerIcon, 5400,
                          3420);
    Command8 = makeButton(this, "Command8", QStringLiteral("Printer setup"), "document-page-setup,document-properties",
                          QStyle::SP_FileDialogDetailedView, 5880, 3420);
    Command1 = makeButton(this, "Command1", QStringLiteral("Return"), "go-previous", QStyle::SP_ArrowBack, 6360, 3420);

    // toggled also fires when code calls setChecked, which is how Auto_Click is reached. Check2
    // has no handler and is only read by saveText.
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    connect(Check3, &QCheckBox::toggled, this, [this] { Check3_Click(); });
    connect(Check4, &QCheckBox::toggled, this, [this] { Check4_Click(); });
    connect(Check5, &QCheckBox::toggled, this, [this] { Check5_Click(); });
    connect(Auto, &QCheckBox::toggled, this, [this] { Auto_Click(); });
    connect(Command6_1, &QPushButton::clicked, this, [this] { Command6_Click(1); });
    connect(Command6_0, &QPushButton::clicked, this, [this] { Command6_Click(0); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command20, &QPushButton::clicked, this, [this] { Command20_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });

    // The colour box always shows the scheme a click would give.
    Check4_Click();
    // This 7150 by 4500 twip minimum is the same floor that setSizeTwips and layoutControls apply.
    setMinimumSize(twips(7150), twips(4500));
    resize(twips(12900), twips(9100));
}

void frmInfo::setText(const QString& text)
{
    TxtInfo->setText(text);
}

void frmInfo::setUtf8(const QByteArray& utf8)
{
    TxtInfo->setUtf8(utf8);
}

QString frmInfo::text() const
{
    return TxtInfo->text();
}

void frmInfo::setSizeTwips(int width, int height)
{
    // Example: setSizeTwips(5000, 6000) resizes the window to 7150 by 6000 twips.
    resize(twips(std::max(width, 7150)), twips(std::max(height, 4500)));
}

frmInfo* frmInfo::showReport(const QString& caption, const QString& text)
{
    // The QString overload converts the text to UTF-8 and uses the byte overload, so both
    // overloads fill the view the same way.
    return showReport(caption, text.toUtf8());
}

frmInfo* frmInfo::showReport(const QString& caption, const QByteArray& utf8)
{
    // Created without a parent, so it is a free-standing window whose lifetime ends with its own
    // close.
    auto* window = new frmInfo();
    window->setWindowTitle(caption);
    window->setUtf8(utf8);
    window->show();
    return window;
}

void frmInfo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void frmInfo::layoutControls()
{
    // While the window is minimized, the controls keep the positions from their last layout.
    if (isMinimized())
        return;
    // The window's measures in twips count its frame and caption bar; the
    // client area here is smaller by about that much.
    constexpr int FrameWidth = 120;
    constexpr int FrameHeight = 570;
    // Example: a client width of 8000 twips gives w = 8120, so the view is 7580 twips wide and
    // Return sits at 8120 − 790 = 7330 twips from the left.
    const int w = std::max(toTwips(width()), 7150) + FrameWidth;
    // Example: a client height of 5000 twips gives h = 5570, so the view is 3720 twips high, the
    // three boxes sit at 4070 and the button row at 4490.
    const int h = std::max(toTwips(height()), 4500) + FrameHeight;
    TxtInfo->setGeometry(twips(120), twips(120), twips(w - 540), twips(h - 1850));
    // The three boxes keep their usual lefts unless a caption would run
    // into the next box.
    int nextFree = 0;
    // nextFree is in pixels, like the results of twips(). It marks the previous box's size-hint
    // right edge plus an 8-pixel gap, so a wider caption pushes the following box right instead of
    // overlapping it.
    for (QCheckBox* box : {Check1, Check2, Check3}) {
        const int usualLeft = box == Check1 ? 120 : box == Check2 ? 1680 : 3600;
        const int left = std::max(twips(usualLeft), nextFree);
        box->move(left, twips(h - 1500));
        nextFree = left + box->sizeHint().width() + 8;
    }
    // These controls keep the x they were given in the constructor and only follow the bottom
    // edge, so the zoom, B and Ab group stays at the left.
    for (QWidget* control : std::initializer_list<QWidget*>{Command6_1, Command6_0, Check4, Check5, Command5,
                                                            Command4, Command3, Command20, Command2, Command8,
                                                            Command1})
        control->move(control->x(), twips(h - 1080));
    // Offsets are measured from the right edge and step by 480 twips (485 between Clean and Copy),
    // which leaves about 80 twips between the 400-twip buttons.
    const std::pair<QWidget*, int> anchored[] = {{Command5, 3675}, {Command4, 3190}, {Command3, 2710},
                                                 {Command20, 2230}, {Command2, 1750}, {Command8, 1270},
                                                 {Command1, 790}};
    for (const auto& [control, offset] : anchored)
        control->move(twips(w - offset), control->y());
}

void frmInfo::Check1_Click()
{
    // The first edit puts the text into an editor: a long report takes a
    // moment.
    const bool firstEdit = Check1->isChecked() && !TxtInfo->editor();
    {
        // The wait cursor lasts only for this block, so it is restored before Check4_Click runs.
        WaitCursor wait;
        TxtInfo->setReadOnly(!Check1->isChecked());
    }
    // firstEdit was read before setReadOnly, while no editor existed. Check4_Click then gives the
    // editor the same colour scheme as the view.
    if (firstEdit)
        Check4_Click();
}

void frmInfo::Check3_Click()
{
    // setWindowFlag hides a visible window, so the geometry is saved beforehand and the window is
    // shown again in the same place.
    const bool wasVisible = isVisible();
    const QRect geometry = this->geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, Check3->isChecked());
    if (wasVisible) {
        setGeometry(geometry);
        show();
    }
}

void frmInfo::Check4_Click()
{
    showColourScheme(TxtInfo, Check4, Check4->isChecked());
    // The editor, once it exists, is a separate widget and needs the scheme applied to it as well.
    if (TxtInfo->editor())
        showColourScheme(TxtInfo->editor(), Check4, Check4->isChecked());
}

void frmInfo::Check5_Click()
{
    QFont font = TxtInfo->font();
    // Bold and zoom both start from the view's current font, so each keeps the other's setting.
    font.setBold(Check5->isChecked());
    TxtInfo->setFont(font);
}

void frmInfo::Command6_Click(int index)
{
    QFont font = TxtInfo->font();
    // Example: at 9 pt, zooming in gives 10. At 72 pt, zooming in would give 73, which is past
    // MaxPointSize, so the click is ignored and the font stays as it is.
    const int size = font.pointSize() + (index == 1 ? 1 : -1);
    if (size < MinPointSize || size > MaxPointSize)
        return;
    font.setPointSize(size);
    TxtInfo->setFont(font);
}

void frmInfo::Command1_Click()
{
    close();
}

bool frmInfo::printText(const QString& errorTitle, PrintCommand command, QString* failure)
{
    // The print always uses 8-point Courier New, whatever zoom or bold the screen shows.
    PrintJob job;
    job.text = text();
    job.fontFamily = QStringLiteral("Courier New");
    job.pointSize = 8;
    QString errorText;
    bool ok = true;
    switch (command) {
    case PrintCommand::PrinterSetup:
        // Setup resets the job to one copy in portrait before the dialog opens. When setup returns
        // true, the job is printed at once with the chosen settings; a false return is reported
        // like a print failure.
        job.settings.copies = 1;
        job.settings.landscape = false;
        ok = Platform::printer().setup(QStringLiteral("Printer"), job.settings, errorText);
        break;
    case PrintCommand::Print:
        // Without a printer queue the printer dialog offers a PDF file.
        switch (Platform::printTarget(QStringLiteral("Printer"), job.settings, errorText)) {
        // Cancelling returns without a message and leaves failure untouched; Failed goes on to the
        // error message with errorText.
        case PrintTarget::Cancelled: return false;
        case PrintTarget::Failed: ok = false; break;
        case PrintTarget::Ready:
        case PrintTarget::Chosen: break;
        }
        break;
    case PrintCommand::CommandLine:
        // No dialog is shown: job.settings keep their defaults and the job goes straight to print.
        break;
    }
    if (ok) {
        WaitCursor wait;
        ok = Platform::printer().print(job, errorText);
    }
    if (!ok) {
        // errorTitle heads the message box, and failure receives the same text for the caller to
        // report.
        Platform::message(errorText, MsgButtons::Ok, MsgIcon::Critical, errorTitle);
        if (failure)
            *failure = errorText;
    }
    return ok;
}

void frmInfo::Command2_Click()
{
    printText(QStringLiteral("Info"), PrintCommand::Print);
}

void frmInfo::Command8_Click()
{
    // The print from the setup dialog leaves the user's clipboard alone.
    printText(QStringLiteral("Plot"), PrintCommand::PrinterSetup);
}

void frmInfo::Command3_Click()
{
    // No failure string is collected; any error is only shown in the message box.
    saveText(nullptr);
}

bool frmInfo::saveText(QString* failure)
{
    const ProgramState& state = programState();
    // With Check2 set, the report is written to the automatic folder without a dialog; otherwise
    // the user picks the file. failure gets its "could not be saved" prefix before the write, and
    // the error is appended only if the write fails.
    const bool automatic = Check2->isChecked();
    QString path;
    QString folder;
    if (automatic) {
        folder = AutoSaveFolder(state.ResultsFolder, state.DataFileName, state.DocumentsFolder);
        if (failure)
            *failure = QStringLiteral("the report could not be saved in ") + FileNames::quoted(folder);
    } else {
        FileDialogRequest request;
        request.save = true;
        request.title = QStringLiteral("Save");
        request.filter = QStringLiteral("All Files (*.*)|*.*|Text Files") + QStringLiteral("(*.TXT)|*.TXT");
        request.filterIndex = 2;
        // The user's own folders: the program's folder is not writable
        // once installed.
        request.initialFolder = state.ResultsFolder.isEmpty()
                                    ? DialogStartFolder(state.DataFileName, state.DocumentsFolder)
                                    : state.ResultsFolder;
        path = Platform::chooseSaveFile(request);
        // A cancelled dialog or a refused overwrite returns false before failure is set, so the
        // caller's string is left as it was.
        if (path.isEmpty())
            return false;
        if (QFile::exists(path) && !Platform::askToOverwrite(path))
            return false;
        if (failure)
            *failure = QStringLiteral("the report could not be saved as ") + FileNames::quoted(path);
    }
    QString errorText;
    bool ok;
    {
        WaitCursor wait;
        if (automatic) {
            // writeNext chooses the file name itself and returns it in written.path, which the
            // caption and the editor then use.
            const NewFile written = NumberedFile::writeNext(folder, QStringLiteral("Notes"), TxtInfo->utf8());
            path = written.path;
            errorText = written.error;
            ok = written.ok();
        } else {
            ok = NumberedFile::writeText(path, TxtInfo->utf8(), errorText);
        }
    }
    if (!ok) {
        Platform::message(errorText, MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Info"));
        if (failure)
            *failure += QStringLiteral(": ") + errorText;
        return false;
    }
    setWindowTitle(NumberedFile::savedCaption(m_tag, path));
    // The saved file is opened in the editor only when Auto is checked and the program state has
    // both BatchMode and ShowResultsFlag set.
    if (Auto->isChecked() && state.BatchMode && state.ShowResultsFlag)
        Platform::openInEditor(path);
    return true;
}

void frmInfo::Command20_Click()
{
    const ProgramState& state = programState();
    const QString folder = EditorFileFolder(state.DataFileName, state.DocumentsFolder);
    // The text goes into a new numbered "Results" file, so edits made in the editor never change a
    // saved report. When the write fails, nothing is opened and no message is shown.
    const NewFile written = NumberedFile::writeNext(folder, QStringLiteral("Results"), TxtInfo->utf8());
    if (written.ok())
        Platform::openInEditor(written.path);
}

void frmInfo::Command4_Click()
{
    {
        WaitCursor wait;
        // The clipboard is cleared before the text is set on it.
        Platform::clipboard().clear();
        Platform::clipboard().setText(text());
    }
    // The confirmation comes after the wait block, so the normal cursor is back while the message
    // box is open.
    Platform::message(QStringLiteral("Information copied in the Clipboard"), MsgButtons::Ok, MsgIcon::Information);
}

void frmInfo::Command5_Click()
{
    // The notes are erased only after a Yes answer; No leaves the text as it is.
    if (Platform::message(QStringLiteral("Do you want to erase the current notes?"), MsgButtons::YesNo,
                          MsgIcon::Question)
        == MsgAnswer::Yes)
        TxtInfo->clear();
}

void frmInfo::Auto_Click()
{
    const ProgramState& state = programState();
    // toggled also fires when Auto is unchecked, and this return stops that from running the steps
    // a second time. Outside batch mode, checking Auto does nothing.
    if (!Auto->isChecked() || !state.BatchMode)
        return;
    // The command line learns how each step went: a report that was not
    // saved or printed makes the run fail.
    if (state.SaveResultsFlag) {
        // Check2 is forced on so that saveText takes the automatic path, with no file dialog.
        Check2->setChecked(true);
        QString failure;
        const bool saved = saveText(&failure);
        emit batchStepDone(BatchStep::Save, saved ? QString() : failure);
    }
    if (state.PrintResultsFlag) {
        QString failure;
        // CommandLine skips every printer dialog, so only a print error can stop this step.
        const bool printed = printText(QStringLiteral("Info"), PrintCommand::CommandLine, &failure);
        emit batchStepDone(BatchStep::Print,
                           printed ? QString() : QStringLiteral("the report could not be printed: ") + failure);
    }
    // close is the last step, after every signal has been emitted.
    if (state.ShowResultsFlag)
        close();
}
