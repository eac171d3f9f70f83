/*
 * Implements on Qt the message boxes, file dialogs, printing, clipboard and launching of outside
 * programs behind the platform layers. Most entry points first ask nobodyCanSeeWindows: without a
 * visible display, messages go to standard error and dialogs count as cancelled. Boxes that do not
 * wait share one list of those still open, which places each new one by cascading it from the
 * latest. Printing runs print, then canPrint, then printOn, and printOn breaks each text line into
 * page rows with printedRows. Editing runs editFile, then chooseEditor, then start, and start
 * reports a failed start or, through failureOf, a failing end to the caller's callback.
 */
#include "platform/qt_platform_services.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>

#include "platform/console_text_box.hpp"
#include "platform/message_sinks.hpp"
#include "platform/system_info.hpp"

// Only these two platform names count as unseen; any other platform name counts as a visible
// display.
bool nobodyCanSeeWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

MsgAnswer ConsoleMessageService::ask(const MessageRequest& request)
{
    const QString title = request.title.isEmpty() ? Platform::applicationTitle() : request.title;
    QString text = request.text;
    // Only "\r\n" pairs become blanks, so the message stays on one line of the log; a lone "\n" is
    // kept.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    writeErrorLine(title + QStringLiteral(": ") + text);
    // Nothing waits for anyone, so the request's default stands as the answer.
    return request.defaultAnswer;
}

namespace {
// The caption, the text and the icon of a box.
void describeBox(QMessageBox& box, const MessageRequest& request)
{
    // An empty title falls back to the application's title, as on every other path that shows a
    // box.
    box.setWindowTitle(request.title.isEmpty() ? Platform::applicationTitle() : request.title);
    box.setText(request.text);
    // What a screen reader (and the window list of a command line) gives
    // as the box's name: its message.
    box.setAccessibleName(request.text);
    // MsgIcon::None sets nothing, so the box keeps QMessageBox's default of no icon.
    switch (request.icon) {
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::None: break;
    }
}
} // namespace

// Each axis is checked on its own. Example: latest at (1700,100), size 300x200, available (0,0) to
// (1919,1039), step 32: at is (1732,132); 1732+299=2031 passes right 1919, so x becomes 32, while
// 132+199=331 fits and y stays 132. The -1 matches QRect's right and bottom, which are the last
// pixel inside.
QPoint cascadedPosition(const QRect& latest, const QSize& size, const QRect& available, int step)
{
    QPoint at = latest.topLeft() + QPoint(step, step);
    if (at.x() + size.width() - 1 > available.right())
        at.setX(available.left() + step);
    if (at.y() + size.height() - 1 > available.bottom())
        at.setY(available.top() + step);
    return at;
}

namespace {
// The boxes that tell and do not wait, as long as they are up.
QList<QPointer<QMessageBox>>& notices()
{
    // QPointer entries turn null once their box deletes itself on close, so the list never points
    // at a freed box.
    static QList<QPointer<QMessageBox>> boxes;
    return boxes;
}
} // namespace

void QtMessageService::notify(const MessageRequest& request)
{
    if (nobodyCanSeeWindows()) {
        // The answer is dropped; only the line on standard error matters for a notice.
        ConsoleMessageService().ask(request);
        return;
    }
    // No parent: WA_DeleteOnClose frees the box when it is closed, and nothing else owns it.
    auto* box = new QMessageBox();
    describeBox(*box, request);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Several that come up one after the other (the failures of lines
    // handed over in a row) would all open centred, one hiding the others:
    // each opens below and right of the latest still up, by about the
    // height of a caption bar.
    QList<QPointer<QMessageBox>>& shown = notices();
    // Closed and hidden boxes are dropped first, so the cascade follows the last box still on
    // screen; with none left, the new box opens where Qt puts it.
    shown.removeIf([](const QPointer<QMessageBox>& b) { return b.isNull() || !b->isVisible(); });
    if (!shown.isEmpty()) {
        const QMessageBox* latest = shown.constLast();
        // A box not yet shown has no real size until adjustSize, and cascadedPosition needs it to
        // test whether the box fits.
        box->adjustSize();
        // Without any screen, the box's own rectangle at the origin serves as the free area; any
        // step then passes its edges, so the box lands at (step, step).
        const QScreen* screen = latest->screen() ? latest->screen() : QGuiApplication::primaryScreen();
        const int step = 2 * box->fontMetrics().height();
        // The box's own area, not its frame: a box not yet shown has no
        // frame, and a window manager puts what it is moved to inside one.
        box->move(cascadedPosition(latest->geometry(), box->size(),
                                   screen ? screen->availableGeometry() : QRect(QPoint(0, 0), box->size()), step));
    }
    // Appended after the move, so the next notice steps on from this one.
    shown << box;
    box->show();
    // Raised and activated so that it is not left behind the window that caused it.
    box->raise();
    box->activateWindow();
}

MsgAnswer QtMessageService::ask(const MessageRequest& request)
{
    if (nobodyCanSeeWindows())
        return ConsoleMessageService().ask(request);
    // The text box ignores the request's buttons and default, and its answer is always Ok however
    // it is closed.
    if (request.consoleText) {
        ConsoleTextBox box(request.title.isEmpty() ? Platform::applicationTitle() : request.title, request.text,
                           request.icon, QApplication::activeWindow());
        box.exec();
        return MsgAnswer::Ok;
    }
    QMessageBox box;
    describeBox(box, request);
    QMessageBox::StandardButtons buttons;
    switch (request.buttons) {
    case MsgButtons::Ok: buttons = QMessageBox::Ok; break;
    case MsgButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(buttons);
    // A value outside the four answers falls back to Ok.
    const auto toButton = [](MsgAnswer a) {
        switch (a) {
        case MsgAnswer::Ok: return QMessageBox::Ok;
        case MsgAnswer::Cancel: return QMessageBox::Cancel;
        case MsgAnswer::Yes: return QMessageBox::Yes;
        case MsgAnswer::No: return QMessageBox::No;
        }
        return QMessageBox::Ok;
    };
    // The default is marked only when its button is on the box: a Yes default on an OkCancel box
    // marks none.
    if (buttons.testFlag(toButton(request.defaultAnswer)))
        box.setDefaultButton(toButton(request.defaultAnswer));
    // exec returns the standard button that was clicked, which is mapped back to an answer here.
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: break;
    }
    // Closing the box with the window's close button
    return request.buttons == MsgButtons::YesNo ? MsgAnswer::No
           : request.buttons == MsgButtons::Ok  ? MsgAnswer::Ok
                                                : MsgAnswer::Cancel;
}

// Example: "All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT" gives "All Files (*.*)" and "Text Files
// (*.TXT *.txt)". Parts go in pairs of description and patterns; an odd last part without patterns
// is dropped, and an empty filter gives no filters.
QStringList QtFileDialogService::nameFilters(const QString& classicFilter)
{
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Patterns match in either case, as on the file systems the
        // stored names come from.
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << p.trimmed();
            // A lower-case copy is added only when it differs, so "*.txt" is not listed twice;
            // "*.Txt" gains "*.txt" but not "*.TXT".
            if (p.trimmed() != p.trimmed().toLower())
                patterns << p.trimmed().toLower();
        }
        QString description = parts[i].trimmed();
        // The description's own parenthesised patterns are cut off, because Qt reads the patterns
        // from the parentheses, and those are rebuilt from the pattern part.
        const int paren = description.indexOf(QLatin1Char('('));
        if (paren >= 0)
            description = description.left(paren).trimmed();
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

namespace {

// Returns the chosen paths, or an empty list when cancelled or unseen; `filterIndex` is written
// only on acceptance, and it is 1-based.
QStringList runFileDialog(const FileDialogRequest& request, QFileDialog::FileMode mode, int* filterIndex = nullptr)
{
    if (nobodyCanSeeWindows())
        return {};
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
    // The program asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = QtFileDialogService::nameFilters(request.filter);
    dialog.setNameFilters(filters);
    // The request's index is 1-based; one out of range is ignored, and Qt's first filter stays
    // selected.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (filterIndex)
        *filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles();
}

} // namespace

QString QtFileDialogService::choose(const FileDialogRequest& request)
{
    // Saving takes AnyFile so that a name not yet on disk can be chosen.
    const QStringList files
        = runFileDialog(request, request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return files.isEmpty() ? QString() : files.constFirst();
}

QStringList QtFileDialogService::chooseFiles(const FileDialogRequest& request)
{
    return runFileDialog(request, QFileDialog::ExistingFiles);
}

QString QtFileDialogService::chooseWithFilter(const FileDialogRequest& request, int& filterIndex)
{
    // Preset because runFileDialog leaves the index untouched on cancel; a 0 from an unknown
    // filter is put back below.
    filterIndex = request.filterIndex;
    const QStringList files
        = runFileDialog(request, request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile, &filterIndex);
    if (filterIndex < 1)
        filterIndex = request.filterIndex;
    return files.isEmpty() ? QString() : files.constFirst();
}

// Example with one unit per character, width 10, line "aaa bbb ccc ddd": the first row breaks at
// the blank before "ccc", giving "aaa bbb"; the rest gets the four-blank indent, and "    ccc ddd"
// (11) is too wide, so it gives "    ccc"; then "    ddd" fits. The rows are "aaa bbb", "    ccc",
// "    ddd".
QStringList printedRows(const QString& line, double width, const std::function<double(const QString&)>& advance)
{
    if (advance(line) <= width)
        return {line};
    qsizetype lead = 0;
    while (lead < line.size() && line[lead] == QLatin1Char(' '))
        ++lead;
    QString indent(lead + 4, QLatin1Char(' '));
    // The indent is capped at half the width: a line with 20 leading blanks on a 30-character page
    // keeps 15 of them.
    while (!indent.isEmpty() && advance(indent) > width / 2)
        indent.chop(1);

    QStringList rows;
    QString prefix;                          // the indent of a continuation row
    QString rest = line;
    // The first row's leading blanks are no break points, so "    word ..." never breaks at its
    // indent into an empty row; later rows have their blanks stripped, hence 0.
    qsizetype keepBlanks = lead;             // the line's own indent is no break
    while (advance(prefix + rest) > width) {
        // The most characters of `rest` that fit after the prefix.
        qsizetype low = 0;
        qsizetype high = rest.size();
        // Binary search for the longest prefix of `rest` that still fits, relying on the width not
        // shrinking as text grows.
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (advance(prefix + rest.left(middle)) <= width)
                low = middle;
            else
                high = middle - 1;
        }
        // At least one character per row, even when nothing fits after the prefix, so every pass
        // shortens `rest` and the loop ends.
        qsizetype cut = std::max<qsizetype>(low, 1);
        qsizetype next = cut;
        // The character just past the fit is a blank: the row takes everything before it and the
        // blank is skipped.
        if (cut < rest.size() && rest[cut] == QLatin1Char(' ') && cut >= keepBlanks) {
            next = cut + 1;                  // the row ends right before a blank
        } else {
            const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
            // With no blank (-1) or only one at position 0, the cut stays inside the word, which
            // is then wider than a row.
            if (blank >= keepBlanks && blank > 0) {
                cut = blank;
                next = blank + 1;
            }
        }
        QString row = prefix + rest.left(cut);
        // Trailing blanks go, but never into the indent itself.
        while (row.size() > prefix.size() && row.endsWith(QLatin1Char(' ')))
            row.chop(1);
        rows << row;
        rest = rest.mid(next);
        // Blanks left at the start of the next part go too, so a continuation row starts with just
        // the indent.
        qsizetype blanks = 0;
        while (blanks < rest.size() && rest[blanks] == QLatin1Char(' '))
            ++blanks;
        rest.remove(0, blanks);
        prefix = indent;
        keepBlanks = 0;
        // A line whose remainder was only blanks ends here, with no empty row after it.
        if (rest.isEmpty())
            return rows;
    }
    rows << prefix + rest;
    return rows;
}

namespace {

bool printOn(QPrinter& printer, const PrintJob& job, QString& errorText)
{
    // A copy count below 1 prints one copy.
    printer.setCopyCount(job.settings.copies < 1 ? 1 : job.settings.copies);
    printer.setPageOrientation(job.settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) {
        errorText = QStringLiteral("The printer could not start the print job.");
        return false;
    }
    // The page is laid out in units of 1/1200 inch whatever the printer's
    // dots: the type's size is a whole number of dots, and whole dots of a
    // coarse printer (11 for 8 points at 96 dots per inch) would make every
    // line longer or shorter than the type asks.
    constexpr double UnitsPerInch = 1200;
    // Example: at 600 dots per inch the painter's scale is 0.5, so one unit is 1/1200 inch on any
    // printer.
    painter.scale(printer.logicalDpiX() / UnitsPerInch, printer.logicalDpiY() / UnitsPerInch);
    QFont font(job.fontFamily);
    font.setStyleHint(QFont::TypeWriter);
    // Points to units: 10 points is 10*1200/72 = 166.7, rounded to 167; never below 1.
    font.setPixelSize(std::max(1, qRound(job.pointSize * UnitsPerInch / 72.0)));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // The printable area in units: 8 inches across is 9600 units wide.
    const QSizeF page = printer.pageLayout().paintRect(QPageLayout::Inch).size() * UnitsPerInch;
    qreal y = 0;
    if (!job.picture.isNull() && !job.pictureSize.isEmpty()) {
        // The drawing at the top left in its own size, or smaller to fit
        // the page; the text begins below it after one empty line.
        const QRect bounds = job.picture.boundingRect();
        // The picture's size is in points: 72 points make 1200 units, one inch.
        QSizeF target = job.pictureSize * (UnitsPerInch / 72.0);
        // Only a picture too big is shrunk, keeping its proportions; a smaller one is never
        // enlarged.
        if (target.width() > page.width() || target.height() > page.height())
            target.scale(page, Qt::KeepAspectRatio);
        // drawPicture already multiplies the picture's dots by the ratio of
        // the printer's dots per inch to the picture's (12.5 for a picture
        // of 96 on a printer of 1200), on top of the painter's scale: the
        // scale here only makes up the rest to the target.
        const double playedX = std::max(1, bounds.width()) * double(printer.logicalDpiX()) / job.picture.logicalDpiX();
        const double playedY = std::max(1, bounds.height()) * double(printer.logicalDpiY()) / job.picture.logicalDpiY();
        painter.save();
        painter.scale(target.width() / playedX, target.height() / playedY);
        painter.drawPicture(-bounds.topLeft(), job.picture);
        painter.restore();
        // Text starts below the picture, with one empty line only when there is text to follow.
        y = target.height();
        if (!job.text.isEmpty())
            y += metrics.lineSpacing();
    }
    QString text = job.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Empty text with a picture prints no rows at all; empty text without one splits into one
    // empty line and prints a blank page.
    const QStringList lines = text.isEmpty() && !job.picture.isNull() ? QStringList()
                                                                       : text.split(QLatin1Char('\n'));
    // A line wider than the page goes on over further rows.
    const auto advance = [&metrics](const QString& t) { return metrics.horizontalAdvance(t); };
    for (const QString& line : lines) {
        for (const QString& row : printedRows(line, page.width(), advance)) {
            // A page break comes only when the row would pass the bottom and something is already
            // on the page, so a row taller than a page prints alone rather than forcing endless
            // new pages.
            if (y + metrics.height() > page.height() && y > 0) {
                if (!printer.newPage()) {
                    errorText = QStringLiteral("The printer could not start a new page.");
                    painter.end();
                    return false;
                }
                y = 0;
            }
            // drawText places the baseline, so the row's top is moved down by the ascent.
            painter.drawText(QPointF(0, y + metrics.ascent()), row);
            y += metrics.lineSpacing();
        }
    }
    // end() can succeed while the printer has already fallen into its error state, so both are
    // checked.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        errorText = QStringLiteral("The print job failed.");
        return false;
    }
    return true;
}

} // namespace

bool QtPrinterService::setup(const QString& title, PrintSettings& settings, QString& errorText)
{
    // Without a display, setup answers as a cancelled dialog does, with the same text, and
    // `settings` is left unchanged.
    if (nobodyCanSeeWindows()) {
        errorText = QStringLiteral("Cancel was selected.");
        return false;
    }
    QPrinter printer;
    // The dialog opens on the current settings, and they are read back from the printer only when
    // it is accepted.
    printer.setCopyCount(settings.copies);
    printer.setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(title);
    // There is no selection to print, so the dialog does not offer one.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted) {
        errorText = QStringLiteral("Cancel was selected.");
        return false;
    }
    settings = chosenSettings(printer);
    return true;
}

PrintSettings QtPrinterService::chosenSettings(const QPrinter& printer)
{
    PrintSettings settings;
    settings.copies = printer.copyCount();
    settings.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    // Only one of the two is filled: the file for PDF output that has a name, else the printer's
    // name.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        settings.outputFile = printer.outputFileName();
    else
        settings.printerName = printer.printerName();
    return settings;
}

bool QtPrinterService::canPrint(const PrintSettings& settings, QString& errorText)
{
    // A PDF from the service or from the settings needs no installed printer.
    if (m_pdfPath.isEmpty() && settings.outputFile.isEmpty() && QPrinterInfo::availablePrinters().isEmpty()) {
        errorText = QStringLiteral("No printer is installed.");
        return false;
    }
    return true;
}

bool QtPrinterService::print(const PrintJob& job, QString& errorText)
{
    if (!canPrint(job.settings, errorText))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // A given resolution overrides the high-resolution default.
    if (m_resolution > 0)
        printer.setResolution(m_resolution);
    // The service's own PDF path wins over the job's file; with neither and no printer name, Qt's
    // default printer is used.
    const QString pdf = m_pdfPath.isEmpty() ? job.settings.outputFile : m_pdfPath;
    if (!pdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    } else if (!job.settings.printerName.isEmpty()) {
        printer.setPrinterName(job.settings.printerName);
    }
    return printOn(printer, job, errorText);
}

QString QtClipboardService::text()
{
    // Each clipboard call goes straight to the application's clipboard in its default mode.
    return QGuiApplication::clipboard()->text();
}

void QtClipboardService::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QImage QtClipboardService::image()
{
    return QGuiApplication::clipboard()->image();
}

void QtClipboardService::setImage(const QImage& image)
{
    QGuiApplication::clipboard()->setImage(image);
}

void QtClipboardService::clear()
{
    QGuiApplication::clipboard()->clear();
}

EditorEnvironment EditorEnvironment::current()
{
    // Read when called, so a later change to the variables is seen; programs are found on the
    // process's PATH.
    return {qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"),
            [](const QString& name) { return QStandardPaths::findExecutable(name); }};
}

namespace {

// A variable's command split into an installed program and its arguments.
std::optional<EditorCommand> installedCommand(const QString& variable, const EditorEnvironment& environment)
{
    // splitCommand honours quotes: VISUAL="code --wait" gives the program "code" and the argument
    // "--wait"; a blank variable gives nothing, and so does a program not found.
    QStringList words = QProcess::splitCommand(variable.trimmed());
    if (words.isEmpty())
        return std::nullopt;
    const QString program = environment.findExecutable(words.takeFirst());
    if (program.isEmpty())
        return std::nullopt;
    return EditorCommand{program, words};
}

} // namespace

std::optional<EditorCommand> chooseEditor(const QString& path, const EditorEnvironment& environment)
{
    // The order is VISUAL, then xdg-open, then EDITOR in a terminal; the path is always appended
    // as one argument.
    if (auto visual = installedCommand(environment.visual, environment)) {
        visual->arguments << path;
        return visual;
    }
    const QString opener = environment.findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return EditorCommand{opener, {path}};
    if (auto editor = installedCommand(environment.editor, environment)) {
        // The first terminal program found is used; when none is found, EDITOR is not used even if
        // it is installed.
        for (const QString& name : terminalPrograms()) {
            const QString terminal = environment.findExecutable(name);
            if (terminal.isEmpty())
                continue;
            // "-e" takes the rest of the line as the program and its arguments.
            return EditorCommand{terminal, QStringList{QStringLiteral("-e"), editor->program}
                                               + editor->arguments + QStringList{path}};
        }
    }
    return std::nullopt;
}

QString DesktopLauncherService::failureOf(const QString& program, bool crashed, int exitCode)
{
    // Messages name only the program's file name, not its full path.
    const QString name = QFileInfo(program).fileName();
    // A crash is checked before the exit code, which Qt gives meaning only for a normal exit.
    if (crashed)
        return QStringLiteral("%1 ended abnormally.").arg(name);
    if (exitCode == 0)
        return QString();
    // xdg-open's statuses 2 to 4 are told in words; any other, including 1, falls through to the
    // plain status.
    if (name == QLatin1String("xdg-open")) {
        switch (exitCode) {
        case 2: return QStringLiteral("the desktop's opener did not find it.");
        case 3: return QStringLiteral("no program to open files of its type was found.");
        case 4: return QStringLiteral("the program that opens files of its type failed.");
        default: break;
        }
    }
    // Example: "/usr/bin/foo" ending with 1 gives "foo ended with status 1."
    return QStringLiteral("%1 ended with status %2.").arg(name).arg(exitCode);
}

void DesktopLauncherService::start(const EditorCommand& command, const Failure& failed)
{
    // No parent: the program may go on after KVE's windows close, and only
    // deleting its QProcess would end it.
    auto* process = new QProcess();
    process->setProgram(command.program);
    process->setArguments(command.arguments);
    // All three streams go to the null device, so the program can neither wait on input nor write
    // into KVE's output.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Only a failed start is handled here; such a process never emits finished, so it is deleted
    // here, while a crash arrives through finished.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        failed(QStringLiteral("%1 could not be started (%2).")
                   .arg(QFileInfo(process->program()).fileName(), process->errorString()));
        process->deleteLater();
    });
    // Both connections use the process as their context, so they go away with it after
    // deleteLater.
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         const QString failure
                             = failureOf(process->program(), status == QProcess::CrashExit, exitCode);
                         if (!failure.isEmpty())
                             failed(failure);
                         process->deleteLater();
                     });
    process->start();
    // Whether it started is known at once: a program that cannot be
    // started is told before this returns (to a command line that hands a
    // file over, while it can still fail with it). How it ends is told
    // later.
    process->waitForStarted(5000);
}

void DesktopLauncherService::editFile(const QString& path, const Failure& failed)
{
    // Without a display no program is started, and the caller is told why at once.
    if (nobodyCanSeeWindows()) {
        failed(QStringLiteral("there is no display to show an editor on."));
        return;
    }
    // The live environment; chooseEditor itself takes any EditorEnvironment.
    const std::optional<EditorCommand> command = chooseEditor(path, EditorEnvironment::current());
    if (!command) {
        failed(QStringLiteral("no editor was found. Set VISUAL to a text editor, or install xdg-utils, or a "
                              "terminal emulator for the editor in EDITOR."));
        return;
    }
    start(*command, failed);
}

void DesktopLauncherService::openDocument(const QString& path, const Failure& failed)
{
    if (nobodyCanSeeWindows()) {
        failed(QStringLiteral("there is no display to show it on."));
        return;
    }
    // Documents go to xdg-open alone, found on the real PATH, with no fallback to VISUAL or
    // EDITOR.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        failed(QStringLiteral("the desktop's opener xdg-open is not installed (package xdg-utils)."));
        return;
    }
    // The path is one argument of its own, and no shell runs it.
    start({opener, {path}}, failed);
}
