#include "ui/notes_page.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <vector>

#include "core/dataset_file.hpp"
#include "core/kve_code.hpp"
#include "core/numbered_file.hpp"
#include "core/program_state.hpp"
#include "core/whole_file.hpp"
#include "platform/platform_services.hpp"
#include "platform/user_folders.hpp"
#include "ui/colour_scheme.hpp"
#include "ui/file_drop.hpp"
#include "ui/frm_main.hpp"

namespace {

const QString kTextFilter = QStringLiteral("All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT");
// What a cancelled file dialog reports, as an error like any other.
const QString kCancelled = QStringLiteral("Cancel was selected.");

void showError(const QString& description)
{
    Platform::message(description, MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Info"));
}

// Invisible characters of which one, absent from the notes, ends each
// piece of a long line in the box (see NotesPage::setNotes).
constexpr char16_t PieceEnds[] = {0x2060, 0x2063, 0x200B, 0xFEFF};
// Invisible characters of which one, absent from the notes, stands for
// each paragraph separator (U+2029) of the notes in the box, where that
// character would end a paragraph (see NotesPage::setNotes).
constexpr char16_t ParagraphMarks[] = {0x2062, 0x2064, 0x2061};

// The characters that end a paragraph when text is put into the box.
bool endsParagraph(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1;
}

} // namespace

NotesPage::NotesPage(frmMain& window)
    : QObject(&window)
    , m_window(window)
{
    setObjectName(QStringLiteral("NotesPage"));
    m_notes = window.findChild<QTextEdit*>(QStringLiteral("Notes"));
    m_invert = window.check(44);
    m_bold = window.check(45);
    connect(m_invert, &QCheckBox::toggled, this, &NotesPage::Check44_Click);
    connect(m_bold, &QCheckBox::toggled, this, &NotesPage::Check45_Click);
    const struct { const char* name; void (NotesPage::*handler)(); } buttons[] = {
        {"Command18_1", &NotesPage::Command18_Click}, {"Command19_2", &NotesPage::Command19_Click},
        {"Command16", &NotesPage::Command16_Click},   {"Command21", &NotesPage::Command21_Click},
        {"Command22", &NotesPage::Command22_Click},   {"Command20", &NotesPage::Command20_Click},
    };
    for (const auto& b : buttons)
        if (auto* button = window.findChild<QPushButton*>(QLatin1String(b.name))) {
            const auto handler = b.handler;
            connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        }
    m_notes->setAcceptDrops(true);
    m_notes->installEventFilter(this);
    m_notesViewport = m_notes->viewport();
    m_notesViewport->installEventFilter(this);
    resetLook();
}

NotesPage* NotesPage::of(const frmMain& window)
{
    return window.findChild<NotesPage*>(QStringLiteral("NotesPage"), Qt::FindDirectChildrenOnly);
}

float NotesPage::fontSize() const
{
    return static_cast<float>(m_notes->font().pointSizeF());
}

void NotesPage::setFontSize(double size)
{
    QFont font = m_notes->font();
    font.setPointSizeF(std::clamp(size, MinFontSize, MaxFontSize));
    m_notes->setFont(font);
}

void NotesPage::resetLook()
{
    setFontSize(10);
    m_invert->setChecked(false);
    m_bold->setChecked(false);
    Check44_Click();
    Check45_Click();
}

void NotesPage::setNotes(QString text)
{
    // The box ends a paragraph at a paragraph separator, which would come
    // back as a line break: each one goes in as its mark and a line break,
    // which notesText() turns back into it.
    m_paragraphMark = QChar();
    if (text.contains(QChar::ParagraphSeparator)) {
        for (const char16_t mark : ParagraphMarks)
            if (!text.contains(QChar(mark))) {
                m_paragraphMark = QChar(mark);
                break;
            }
        if (!m_paragraphMark.isNull())
            text.replace(QChar::ParagraphSeparator, QString(m_paragraphMark) + QLatin1Char('\n'));
    }
    m_pieceEnd = QChar();
    qsizetype run = 0;
    bool longLine = false;
    for (const QChar c : text) {
        run = endsParagraph(c) ? 0 : run + 1;
        if (run > LongLine) {
            longLine = true;
            break;
        }
    }
    if (longLine)
        for (const char16_t mark : PieceEnds)
            if (!text.contains(QChar(mark))) {
                m_pieceEnd = QChar(mark);
                break;
            }
    QTextDocument* doc = m_notes->document();
    if (m_pieceEnd.isNull()) {
        holdLayout();
        m_notes->setPlainText(text);
        m_notes->moveCursor(QTextCursor::Start);
        resumeLayout();
        return;
    }
    // The pieces, as setPlainText() would take the text: a long line is
    // cut after a blank near PieceLength characters where it has one, and
    // never inside a surrogate pair; short lines go in a piece together.
    struct Piece {
        qsizetype from, length;
        bool cut;   // ends in the piece's mark and a paragraph's end
    };
    std::vector<Piece> pieces;
    {
        const QStringView all(text);
        qsizetype from = 0;   // the start of the piece not yet taken
        qsizetype line = 0;   // the start of the current line's part in it
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (endsParagraph(all[i])) {
                line = i + 1;
                // Pieces of short lines end after a LF (a CR may begin a CR LF).
                if (all[i] == u'\n' && i + 1 - from >= PieceLength) {
                    pieces.push_back({from, i + 1 - from, false});
                    from = line;
                }
                continue;
            }
            if (i + 1 - line < PieceLength || i + 1 == all.size() || endsParagraph(all[i + 1]))
                continue;
            qsizetype cut = i + 1;
            for (qsizetype k = cut; k > cut - 4096 && k > line; --k)
                if (all[k - 1] == u' ') {
                    cut = k;
                    break;
                }
            if (cut < all.size() && all[cut - 1].isHighSurrogate() && all[cut].isLowSurrogate())
                --cut;
            pieces.push_back({from, cut - from, true});
            from = line = cut;
            i = cut - 1;
        }
        pieces.push_back({from, all.size() - from, false});
    }
    // Put in without undo steps, from the last piece to the first, each at
    // the start: the text lets go of what the box holds as it goes, so the
    // notes are held about once, not twice.
    constexpr qsizetype LetGoStep = qsizetype(1) << 23;
    holdLayout();
    m_notes->clear();
    holdLayout();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    qsizetype held = text.size();
    for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) {
        cursor.setPosition(0);
        cursor.insertText(p->cut ? text.sliced(p->from, p->length) + m_pieceEnd : text.sliced(p->from, p->length));
        if (p->cut)
            cursor.insertBlock();
        if (held - p->from >= LetGoStep) {
            text.truncate(p->from);
            text.squeeze();
            held = p->from;
        }
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    // The box's cursor went along with the text to its end; left there it
    // would have the box lay out everything up to it at once.
    m_notes->moveCursor(QTextCursor::Start);
    resumeLayout();
}

void NotesPage::holdLayout()
{
    QTextDocument* doc = m_notes->document();
    if (!m_layoutHeld) {
        m_heldPageSize = doc->pageSize();
        m_layoutHeld = true;
    }
    if (!doc->pageSize().isNull())
        doc->setPageSize(QSizeF(0, 0));
}

void NotesPage::resumeLayout()
{
    if (!m_layoutHeld || !m_notes->isVisible())
        return;
    m_layoutHeld = false;
    // The box may have taken a width of its own meanwhile (resized).
    QTextDocument* doc = m_notes->document();
    if (doc->pageSize().isNull() && !m_heldPageSize.isNull())
        doc->setPageSize(m_heldPageSize);
}

QString NotesPage::notesText() const
{
    // The characters as they stand, with the paragraphs' ends as line
    // breaks: toPlainText() would turn non-breaking spaces into blanks.
    QString text = m_notes->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (m_pieceEnd.isNull() && m_paragraphMark.isNull())
        return text;
    // A piece's end and the line break after it are no part of the notes;
    // a piece's end without a break after it (the pieces were joined in
    // the box) neither. A paragraph separator's mark and the line break
    // after it are the separator; its mark without the break (the lines
    // were joined) is nothing.
    QChar* to = text.data();
    const QChar* from = to;
    const QChar* const end = from + text.size();
    while (from < end) {
        const bool pieceEnd = !m_pieceEnd.isNull() && *from == m_pieceEnd;
        const bool paragraph = !m_paragraphMark.isNull() && *from == m_paragraphMark;
        if (!pieceEnd && !paragraph) {
            *to++ = *from++;
            continue;
        }
        ++from;
        const bool broken = from < end && *from == u'\n';
        if (broken)
            ++from;
        if (paragraph && broken)
            *to++ = QChar::ParagraphSeparator;
    }
    text.truncate(to - text.constData());
    return text;
}

void NotesPage::Check44_Click()
{
    showColourScheme(m_notes, m_invert, m_invert->isChecked());
}

void NotesPage::Check45_Click()
{
    QFont font = m_notes->font();
    font.setBold(m_bold->isChecked());
    m_notes->setFont(font);
}

void NotesPage::Command18_Click()
{
    setFontSize(m_notes->font().pointSizeF() + 1);
}

void NotesPage::Command19_Click()
{
    setFontSize(m_notes->font().pointSizeF() - 1);
}

void NotesPage::Command16_Click()
{
    if (Platform::message(QStringLiteral("Do you want to erase the current notes?"), MsgButtons::YesNo,
                          MsgIcon::Question)
        == MsgAnswer::Yes)
        m_notes->clear();
}

QString NotesPage::startFolder() const
{
    const ProgramState& state = programState();
    return DialogStartFolder(state.DataFileName, state.DocumentsFolder);
}

// The text-file dialog of the notes; cancelling it says so and gives "".
QString NotesPage::chooseTextFile(bool save, const QString& title)
{
    FileDialogRequest request;
    request.save = save;
    request.title = title;
    request.filter = kTextFilter;
    request.filterIndex = 2;
    request.initialFolder = startFolder();
    const QString path = save ? Platform::chooseSaveFile(request) : Platform::fileDialogs().choose(request);
    if (path.isEmpty())
        showError(kCancelled);
    return path;
}

void NotesPage::Command21_Click()
{
    const QString path = chooseTextFile(true, QStringLiteral("Save text file"));
    if (path.isEmpty())
        return;
    if (KVECode::FileExists(path) && !Platform::askToOverwrite(path))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString text = notesText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QString errorText;
    const bool written = NumberedFile::writeText(path, text, errorText);
    QApplication::restoreOverrideCursor();
    if (!written)
        showError(errorText);
}

bool NotesPage::readLines(const QString& path, QString& buffer, QString& errorText)
{
    const FileBytes file = readWholeFile(path);
    if (!file.ok()) {
        errorText = file.error;
        return false;
    }
    QString text = DatasetFile::decodeText(file.bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text.append(QLatin1Char('\n'));
    buffer = text;
    return true;
}

void NotesPage::append(const QString& text)
{
    if (!text.isEmpty())
        setNotes(notesText() + text);
}

void NotesPage::Command22_Click()
{
    const QString path = chooseTextFile(false, QStringLiteral("Open text file"));
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString buffer;
    QString errorText;
    const bool read = readLines(path, buffer, errorText);
    QApplication::restoreOverrideCursor();
    if (!read) {
        showError(errorText);
        return;
    }
    append(buffer);
}

void NotesPage::Command20_Click()
{
    // Errors are passed over: the editor simply does not open.
    const ProgramState& state = programState();
    const QString folder = EditorFileFolder(state.DataFileName, state.DocumentsFolder);
    QString text = notesText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const NewFile written = NumberedFile::writeNext(folder, QStringLiteral("Notes"), text);
    if (written.ok())
        Platform::openInEditor(written.path);
}

void NotesPage::Notes_OLEDragDrop(const QStringList& files)
{
    // Each file in drop order; one that cannot be read adds nothing.
    for (const QString& path : files) {
        QString buffer;
        QString errorText;
        if (readLines(path, buffer, errorText))
            append(buffer);
    }
}

bool NotesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_notes && event->type() == QEvent::Show)
        resumeLayout();
    if (watched == m_notesViewport
        && filterFileDrop(
            event, [this](const QStringList& files, Qt::DropActions) { return Notes_OLEDragOver(files); },
            [this](const QStringList& files) { Notes_OLEDragDrop(files); }))
        return true;
    return QObject::eventFilter(watched, event);
}
