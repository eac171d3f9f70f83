/*
 * Gives every platform service an implementation that can be swapped and builds the program's
 * shared helpers on top of them. Each Slot hands out the installed service when one is set, else a
 * production one built on first need, so the Platform accessors always return a usable object. The
 * message, save-dialog, print and launch helpers reach the outside world only through these
 * accessors, so an installed test service sees all of their calls. CommandLineLaunches keeps a
 * global route for the current command line; a launch takes that route when it starts, and the
 * route later decides how a failure is reported.
 */
#include "platform/platform_services.hpp"

#include "core/program_info.hpp"
#include "platform/qt_platform_services.hpp"

namespace {

// The installed pointer is not owned here. The production object is a function-local static, so it
// lives until the program ends.
template <class Interface, class Production>
struct Slot {
    Interface* installed = nullptr;
    Interface& get()
    {
        if (installed)
            return *installed;
        // It is built only when get runs with nothing installed; a service installed before first
        // use means it is never constructed.
        static Production production;
        return production;
    }
};

Slot<MessageService, QtMessageService> g_messages;
Slot<FileDialogService, QtFileDialogService> g_fileDialogs;
Slot<PrinterService, QtPrinterService> g_printer;
Slot<ClipboardService, QtClipboardService> g_clipboard;
Slot<ColorDialogService, QtColorDialogService> g_colorDialog;
Slot<FontDialogService, QtFontDialogService> g_fontDialog;
Slot<InputBoxService, QtInputBoxService> g_inputBox;
Slot<LauncherService, DesktopLauncherService> g_launcher;
Slot<ClockService, SystemClockService> g_clock;

} // namespace

struct CommandLineLaunches::Route {
    std::function<void(const QString&)> failed;
    bool open = true;
};

namespace {
// The command line whose launches are being made; none outside one.
std::shared_ptr<CommandLineLaunches::Route> g_launchRoute;
} // namespace

// Keeps the outer route and installs its own, so that nested command lines restore the outer route
// on destruction; they must therefore end in reverse order of creation.
CommandLineLaunches::CommandLineLaunches(std::function<void(const QString& failure)> failed)
    : m_route(std::make_shared<Route>(Route{std::move(failed), true}))
    , m_previous(g_launchRoute)
{
    g_launchRoute = m_route;
}

CommandLineLaunches::~CommandLineLaunches()
{
    // The route is shared with the failure handlers made by sayNotOpened, which may run after this
    // object is gone; with open false, they show a notice instead.
    m_route->open = false;
    // Launch failures told later must not reach the line's collector, whose
    // owner is gone.
    m_route->failed = nullptr;
    g_launchRoute = m_previous;
}

QStringList FileDialogService::chooseFiles(const FileDialogRequest& request)
{
    // The default allows only one pick: the single chosen path, or an empty list when the user
    // cancelled.
    const QString path = choose(request);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

QString FileDialogService::chooseWithFilter(const FileDialogRequest& request, int& filterIndex)
{
    filterIndex = request.filterIndex;
    return choose(request);
}

namespace Platform {

MessageService& messages() { return g_messages.get(); }
FileDialogService& fileDialogs() { return g_fileDialogs.get(); }
PrinterService& printer() { return g_printer.get(); }
ClipboardService& clipboard() { return g_clipboard.get(); }
ColorDialogService& colorDialog() { return g_colorDialog.get(); }
FontDialogService& fontDialog() { return g_fontDialog.get(); }
InputBoxService& inputBox() { return g_inputBox.get(); }
LauncherService& launcher() { return g_launcher.get(); }
ClockService& clock() { return g_clock.get(); }

void setMessages(MessageService* service) { g_messages.installed = service; }
void setFileDialogs(FileDialogService* service) { g_fileDialogs.installed = service; }
void setPrinter(PrinterService* service) { g_printer.installed = service; }
void setClipboard(ClipboardService* service) { g_clipboard.installed = service; }
void setColorDialog(ColorDialogService* service) { g_colorDialog.installed = service; }
void setFontDialog(FontDialogService* service) { g_fontDialog.installed = service; }
void setInputBox(InputBoxService* service) { g_inputBox.installed = service; }
void setLauncher(LauncherService* service) { g_launcher.installed = service; }
void setClock(ClockService* service) { g_clock.installed = service; }

bool askToOverwrite(const QString& path, const QString& title)
{
    return message(QStringLiteral("The file '") + path + QStringLiteral("' already exists!\r\nDo you want to overwrite it?"),
                   MsgButtons::YesNo, MsgIcon::Question, title, MsgAnswer::No)
           == MsgAnswer::Yes;
}

// Example: for the filter "KVE|*.KVE|All|*.*" and index 1, "*.KVE" gives the ending KVE and "*.*"
// is skipped because of its '*'. So "my trial" becomes "my trial.KVE", "a.kve" stays as it is, and
// "x." becomes "x.KVE".
QString withFilterEnding(const QString& path, const QString& filter, int filterIndex)
{
    // The filter is "Description|patterns|Description|patterns"; a pattern
    // "*.X" without wildcards in X names the ending X.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList known;
    QString chosen;
    // Patterns stand at the odd positions: i = 1 is filter 1 and i = 3 is filter 2, hence i / 2 +
    // 1.
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        for (const QString& pattern : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            const QString ending = p.mid(2);
            if (!p.startsWith(QLatin1String("*.")) || ending.isEmpty() || ending.contains(QLatin1Char('*'))
                || ending.contains(QLatin1Char('?')))
                continue;
            known << ending;
            // Only the first usable pattern of the chosen filter becomes the ending; the endings
            // of all filters still count as known.
            if (i / 2 + 1 == filterIndex && chosen.isEmpty())
                chosen = ending;
        }
    }
    if (path.isEmpty() || chosen.isEmpty())
        return path;
    for (const QString& ending : std::as_const(known))
        if (path.endsWith(QLatin1Char('.') + ending, Qt::CaseInsensitive))
            return path;
    return path + (path.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + chosen;
}

QString chooseSaveFile(const FileDialogRequest& request)
{
    int chosen = request.filterIndex;
    const QString path = fileDialogs().chooseWithFilter(request, chosen);
    return withFilterEnding(path, request.filter, chosen);
}

QString applicationTitle()
{
    return ProgramName();
}

MsgAnswer message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                  MsgAnswer defaultAnswer)
{
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.buttons = buttons;
    request.icon = icon;
    // A question without a named default has its first button as default.
    request.defaultAnswer = defaultAnswer == MsgAnswer::Ok
                                    && (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel)
                                ? MsgAnswer::Yes
                                : defaultAnswer;
    return messages().ask(request);
}

void notice(const QString& text, MsgIcon icon, const QString& title)
{
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = icon;
    messages().notify(request);
}

PrintTarget printTarget(const QString& title, PrintSettings& settings, QString& errorText)
{
    if (printer().canPrint(settings, errorText))
        return PrintTarget::Ready;
    // Here errorText still holds canPrint's reason, and that reason is what is returned as Failed.
    if (!printer().canShowDialog())
        return PrintTarget::Failed;
    // The dialog works on a copy, so a cancel leaves the caller's settings untouched; the dialog's
    // own reason for a cancel is dropped.
    PrintSettings chosen = settings;
    QString cancelled;
    if (!printer().setup(title, chosen, cancelled))
        return PrintTarget::Cancelled;
    settings = chosen;
    errorText.clear();
    // The dialog's choice is checked again, since a chosen printer may still be unable to print.
    return printer().canPrint(settings, errorText) ? PrintTarget::Chosen : PrintTarget::Failed;
}

void consoleMessage(const QString& text, MsgIcon icon, const QString& title)
{
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = icon;
    request.consoleText = true;
    // The answer is ignored; the box exists only to show the text.
    messages().ask(request);
}

namespace {

LauncherService::Failure sayNotOpened(const QString& path)
{
    // Whose the file is, as it is handed over: a command line's, or the
    // user's (none). Without a display nobody expects a program to show
    // it: that is said as ever (a command line writes it on stderr), and
    // fails no line.
    std::shared_ptr<CommandLineLaunches::Route> route = launcher().hasDisplay() ? g_launchRoute : nullptr;
    return [path, route = std::move(route)](const QString& reason) {
        const QString what = QStringLiteral("file '%1' could not be opened: %2").arg(path, reason);
        // A null route (outside a command line, or no display) asks with a modal box. A route that
        // is still open fails its line. A route that has ended shows a notice that does not wait.
        if (!route)
            message(QStringLiteral("The ") + what, MsgButtons::Ok, MsgIcon::Exclamation);
        else if (route->open)
            route->failed(QStringLiteral("the ") + what);
        else
            notice(QStringLiteral("The ") + what, MsgIcon::Exclamation);
    };
}

} // namespace

void openInEditor(const QString& path)
{
    launcher().editFile(path, sayNotOpened(path));
}

void openDocument(const QString& path)
{
    launcher().openDocument(path, sayNotOpened(path));
}

} // namespace Platform
