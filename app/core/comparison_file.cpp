#include "core/comparison_file.hpp"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/dataset_file.hpp"
#include "core/file_names.hpp"
#include "core/kve_code.hpp"
#include "core/whole_file.hpp"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace ComparisonFile {

namespace {

const QLatin1String TrueKeyword("#TRUE#");
const QLatin1String FalseKeyword("#FALSE#");

// A list of a million files stays far below this; anything larger is not a
// comparison file.
constexpr qint64 MaxFileBytes = qint64(64) << 20;

// Blanks and tabs trimmed from both ends, of a line or of its bytes.
template <class Text, class Char>
Text trimmed(const Text& s, Char blank, Char tab)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && (s[begin] == blank || s[begin] == tab))
        ++begin;
    while (end > begin && (s[end - 1] == blank || s[end - 1] == tab))
        --end;
    return s.mid(begin, end - begin);
}

QString trimBlanks(const QString& s)
{
    return trimmed(s, QLatin1Char(' '), QLatin1Char('\t'));
}

QByteArray trimBlanks(const QByteArray& s)
{
    return trimmed(s, ' ', '\t');
}

// Why `path` is not a regular file that could be opened: the system's
// reason when nothing is found there (a missing file, a folder on the way
// that is none, a broken link, a loop of links), else what it is instead.
QString whyNotAFile(const QString& path)
{
    if (const QString why = FileNames::whyUnreadable(path); !why.isEmpty())
        return why;
    namespace fs = std::filesystem;
    const fs::path p(QFile::encodeName(path).toStdString());
    std::error_code error;
    const fs::file_status status = fs::status(p, error);
    if (error) {
        QString why = QString::fromLocal8Bit(error.message());
        std::error_code linkError;
        if (fs::is_symlink(fs::symlink_status(p, linkError))) {
            const fs::path target = fs::read_symlink(p, linkError);
            if (!linkError)
                why += QStringLiteral(" (it is a link to %1)").arg(QFile::decodeName(target.c_str()));
        }
        return why + QLatin1Char('.');
    }
    if (fs::is_directory(status))
        return QStringLiteral("it is a folder, not a file.");
    return QStringLiteral("it is not a regular file.");
}

} // namespace

QString whyNotStorable(const QString& path)
{
    if (KVECode::HoldsControlCharacter(path))
        return QStringLiteral("holds a line break or another control character");
    if (path.contains(QLatin1Char('"')))
        return QStringLiteral("holds a double quote");
    return QString();
}

std::optional<QByteArray> format(const QList<Entry>& entries, QString* offendingPath)
{
    QString out;
    for (const Entry& e : entries) {
        if (!whyNotStorable(e.path).isEmpty()) {
            if (offendingPath)
                *offendingPath = e.path;
            return std::nullopt;
        }
        out += (e.ticked ? TrueKeyword : FalseKeyword) + QLatin1String(",\"") + e.path
               + QLatin1String("\"\r\n");
    }
    return out.toUtf8();
}

namespace {

// The list's entries, and for each the bytes of its name as the file holds
// them (when `storedNames` is given).
ParseResult parseEntries(const QByteArray& bytes, QList<QByteArray>* storedNames)
{
    ParseResult result;
    if (bytes.contains('\0')) {
        result.error = QStringLiteral("it is not a text file.");
        return result;
    }
    const QStringList lines = DatasetFile::decodeText(bytes).split(QLatin1Char('\n'));
    const QList<QByteArray> storedLines = storedNames ? bytes.split('\n') : QList<QByteArray>();
    QList<Entry> entries;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = trimBlanks(line);
        if (line.isEmpty())
            continue;
        const auto refuse = [&] {
            result.error = QStringLiteral("line %1 is not a list entry (#TRUE# or #FALSE#, a comma and "
                                          "a file name in double quotes): %2")
                               .arg(i + 1)
                               .arg(line);
        };
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        if (comma < 0) {
            refuse();
            return result;
        }
        const QString tick = trimBlanks(line.left(comma));
        const QString name = trimBlanks(line.mid(comma + 1));
        Entry entry;
        if (tick.compare(TrueKeyword, Qt::CaseInsensitive) == 0)
            entry.ticked = true;
        else if (tick.compare(FalseKeyword, Qt::CaseInsensitive) != 0) {
            refuse();
            return result;
        }
        if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"'))) {
            refuse();
            return result;
        }
        entry.path = name.mid(1, name.size() - 2);
        entries.append(entry);
        // Every character that shapes a line is ASCII, a byte of its own
        // in either reading: the name's bytes lie between the line's first
        // comma and its end, in quotes.
        if (storedNames) {
            QByteArray stored = storedLines.at(i);
            if (stored.endsWith('\r'))
                stored.chop(1);
            stored = trimBlanks(stored);
            const QByteArray quoted = trimBlanks(stored.mid(stored.indexOf(',') + 1));
            storedNames->append(quoted.mid(1, quoted.size() - 2));
        }
    }
    result.entries = std::move(entries);
    return result;
}

bool existsAsStored(const QByteArray& name)
{
    struct stat status {};
    return ::stat(name.constData(), &status) == 0;
}

} // namespace

ParseResult parse(const QByteArray& bytes)
{
    return parseEntries(bytes, nullptr);
}

QString save(const QString& path, const QList<Entry>& entries)
{
    QString offending;
    const std::optional<QByteArray> bytes = format(entries, &offending);
    if (!bytes)
        return QStringLiteral("the file name %1 %2, which a comparison file cannot store.")
            .arg(offending, whyNotStorable(offending));
    const QString error = writeWholeFile(path, *bytes);
    return error.isEmpty() ? error : error + QLatin1Char('.');
}

ParseResult load(const QString& path, const ReadOptions& reading)
{
    ParseResult result;
    if (!QFileInfo(path).isFile()) {
        result.error = whyNotAFile(path);
        return result;
    }
    const FileBytes file = readWholeFile(path, MaxFileBytes, reading);
    if (!file.ok()) {
        result.error = file.tooLarge ? QStringLiteral("it is too large to be a comparison file.")
                                     : file.error + QLatin1Char('.');
        return result;
    }
    QList<QByteArray> storedNames;
    result = parseEntries(file.bytes, &storedNames);
    if (!result.ok() || file.bytes.isValidUtf8())
        return result;
    // Not all UTF-8: the names were read as Windows-1252. One that names no
    // file so may name one as UTF-8, or as the bytes that are no UTF-8,
    // which no name given to Qt can reach.
    for (qsizetype i = 0; i < result.entries->size(); ++i) {
        Entry& entry = (*result.entries)[i];
        const QByteArray& stored = storedNames.at(i);
        if (QFileInfo::exists(entry.path) || !existsAsStored(stored))
            continue;
        if (stored.isValidUtf8())
            entry.path = QString::fromUtf8(stored);
        else
            result.unreadableNames.append(FileNames::shown(FileNames::fromBytes(stored)));
    }
    return result;
}

} // namespace ComparisonFile
