/*
 * Names, writes, reads and finds the files that an R run shares with the program, all derived from
 * one base path: the named file without its extension. A run's data file comes from singleDataFile
 * or groupDataFile, and text outputs are rewritten with outputHeader in front. listFiles gathers
 * templates from templateFolders, and gathers the script and the outputs whose names match
 * outputPattern. The script's FILESEL tag, read by tagOfScript and cleaned by cleanTag, narrows
 * which outputs belong to the run. No state is kept between calls.
 */
#include "core/r_exchange.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

#include "core/data_matrix.hpp"
#include "core/dataset_file.hpp"
#include "core/kve_code.hpp"
#include "core/program_info.hpp"
#include "core/whole_file.hpp"

namespace RExchange {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// True only for text that parseStrictNumber accepts; it cuts the group data short and blanks model
// values.
bool isNumber(const QString& text)
{
    return parseStrictNumber(text).has_value();
}

} // namespace

QString templatePattern(RVariant variant)
{
    return variant == RVariant::Single ? QStringLiteral("SingleCode*.R") : QStringLiteral("GroupCode*.R");
}

QString tagPrefix(RVariant variant)
{
    return variant == RVariant::Single ? QStringLiteral("SC") : QStringLiteral("GC");
}

QString basePath(const QString& path)
{
    // The suffix is looked for in the file name only, so a dot in a folder name, as in
    // "C:/v1.2/run", is never taken for one.
    const qsizetype nameStart = KVECode::LastPathSeparator(path) + 1;
    const QString name = path.mid(nameStart);
    const QString upper = name.toUpper();
    // The two known suffixes are cut by their length of 4 characters, in any case: "C:/d/Run.kve"
    // gives "C:/d/Run".
    if (upper.endsWith(QLatin1String(".KVE")) || upper.endsWith(QLatin1String(".QCX")))
        return path.left(path.size() - 4);
    // A leading dot names a hidden file; it starts no suffix.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Otherwise the last suffix goes: "a/b.c.txt" gives "a/b.c", while ".profile" (dot at 0) and
    // "notes" stay whole.
    if (dot > 0)
        return path.left(nameStart + dot);
    return path;
}

QString folderOf(const QString& path)
{
    // Without a separator the result is empty rather than the current folder, so callers read it
    // as no folder.
    if (KVECode::LastPathSeparator(path) < 0)
        return QString();
    return KVECode::GetFolderPath(path);
}

QString workFolder(const QString& documentsFolder)
{
    if (documentsFolder.isEmpty())
        return QString();
    return documentsFolder + QStringLiteral("/KVE Files/");
}

QString dataFilePath(const QString& namedFile)
{
    return basePath(namedFile) + QStringLiteral(".CSV");
}

QString analysisFilePath(const QString& workFolder, int k)
{
    return workFolder + QStringLiteral("R_Analysis%1.CSV").arg(k);
}

NewFile writeAnalysisFile(const QString& workFolder, const QByteArray& bytes)
{
    // The candidate k runs from 1 to 999999; which name is taken and how it is claimed is left to
    // writeNewFile.
    return writeNewFile([&](int k) { return analysisFilePath(workFolder, k); }, 1, 999999, bytes);
}

QString scriptFilePath(const QString& base)
{
    return base + QStringLiteral(".R");
}

QString logFilePath(const QString& base, const QString& tag)
{
    return base + QLatin1Char('_') + tag + QStringLiteral("_log1.LOG");
}

QString quotedText(const QString& line)
{
    QString text;
    bool inside = false;
    // Each double quote toggles inside, so quoted pieces are joined: `x <- "SC" "1"` gives "SC1".
    // Text after an unmatched quote is kept.
    for (const QChar ch : line) {
        if (ch == QLatin1Char('"'))
            inside = !inside;
        else if (inside)
            text += ch;
    }
    return text;
}

QString tagOfScript(const QString& scriptText)
{
    const QStringList lines = scriptText.split(QLatin1Char('\n'));
    // Only the first line holding FILESEL in any case counts. A CR left by CR LF endings is
    // dropped by quotedText outside quotes and by cleanTag inside them.
    for (const QString& line : lines)
        if (line.toUpper().contains(QLatin1String("FILESEL")))
            return cleanTag(quotedText(line));
    return QString();
}

QString readScriptTag(const QString& scriptPath)
{
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return tagOfScript(DatasetFile::decodeText(file.readAll()));
}

QString cleanTag(const QString& tag)
{
    QString clean;
    for (const QChar ch : tag) {
        const bool control = ch.unicode() < 0x20 || ch.category() == QChar::Other_Control;
        const bool unsafe = ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char('*')
                            || ch == QLatin1Char('?') || ch == QLatin1Char('[') || ch == QLatin1Char(']');
        if (!control && !unsafe)
            clean += ch;
    }
    // Removing ".." can bring dots together into a new pair, so it repeats until none is left:
    // "...." empties fully and "a...b" becomes "a.b".
    while (clean.contains(QLatin1String("..")))
        clean.replace(QLatin1String(".."), QString());
    return clean;
}

QByteArray singleDataFile(const DataMatrix& matrix, int sheetRows, int sheetCols)
{
    // Row 0 and column 0 are never written. The last row is also capped by the matrix's upper row,
    // so sheetRows 101 with upperRow 40 writes rows 1..40.
    const int lastRow = std::min(sheetRows - 1, matrix.upperRow());
    const int lastCol = std::min(sheetCols - 1, DataMatrix::Columns - 1);
    QString out;
    for (int r = 1; r <= lastRow; ++r) {
        for (int c = 1; c <= lastCol; ++c) {
            if (c > 1)
                out += QLatin1Char(',');
            out += DatasetFile::formatCell(matrix.cell(c, r));
        }
        out += CrLf;
    }
    return out.toUtf8();
}

GroupDataFile groupDataFile(const GroupData& data)
{
    GroupDataFile file;
    QString out = DatasetFile::quoteText(QStringLiteral("Obs"));
    for (std::size_t k = 1; k <= data.predicted.size(); ++k)
        out += QLatin1Char(',') + DatasetFile::quoteText(QStringLiteral("Model%1").arg(k));
    out += CrLf;
    // Rows stop at the first observed value that is not a number, even when numeric rows follow
    // it.
    for (qsizetype i = 0; i < data.observed.size() && isNumber(data.observed[i]); ++i) {
        out += DatasetFile::quoteText(data.observed[i]);
        for (const QStringList& model : data.predicted) {
            // A model with fewer rows than the observed list yields the empty text here, which
            // then goes through the same number test.
            QString value = i < model.size() ? model[i] : QString();
            if (!isNumber(value)) {
                file.missingValues = true;
                value.clear();
            }
            out += QLatin1Char(',') + DatasetFile::quoteText(value);
        }
        out += CrLf;
    }
    file.bytes = out.toUtf8();
    return file;
}

QString titleLine(const QString& shownName, const QDateTime& when)
{
    const QString title = ProgramName() + QStringLiteral(" v. ") + ProgramVersionText();
    const QString date = QLocale::c().toString(when, QStringLiteral("dd-MMM-yyyy hh:mm:ss"));
    // Over 77 characters, only the last 73 are kept, so "[...", the name and "]" take 78 columns.
    if (shownName.size() > 77)
        return title + QStringLiteral(" [...") + shownName.right(73) + QStringLiteral("] ") + date;
    // A 20-character name gets (80 - 20) / 2 = 30 spaces on each side; a 21-character name gets
    // 29, because integer division drops the half.
    const QString pad((80 - shownName.size()) / 2, QLatin1Char(' '));
    return title + pad + QLatin1Char('[') + shownName + QLatin1Char(']') + pad + date;
}

QString modelLegend(const QStringList& modelFiles)
{
    QString legend;
    for (qsizetype k = 1; k <= modelFiles.size(); ++k)
        legend += CrLf + QString::number(k).rightJustified(3, QLatin1Char(' ')) + QStringLiteral(" = ")
                  + modelFiles[k - 1];
    return legend;
}

QString outputHeader(const QString& shownName, const QDateTime& when, const QString& codePath,
                     const std::optional<QString>& legend)
{
    const QString first = titleLine(shownName, when);
    QString header = first + CrLf;
    header += QString(first.size(), QLatin1Char('.')) + CrLf;
    header += CrLf;
    header += QStringLiteral("R Code Results") + CrLf;
    header += QString(14, QLatin1Char('=')) + CrLf;
    header += CrLf;
    header += QStringLiteral("## Using R code file: ") + codePath + CrLf;
    header += CrLf;
    if (legend) {
        header += QStringLiteral("Model Legend") + CrLf;
        header += QString(12, QLatin1Char('-')) + CrLf;
        // The two CR LF end the legend's last line and then leave one blank line.
        header += *legend + CrLf + CrLf;
    }
    return header;
}

std::optional<QString> readTextLines(const QString& path, QString& errorText, const ReadOptions& reading)
{
    const FileBytes in = readWholeFile(path, std::numeric_limits<qint64>::max(), reading);
    if (!in.ok()) {
        errorText = QStringLiteral("'%1' cannot be read: %2").arg(path, in.error);
        return std::nullopt;
    }
    QString text = DatasetFile::decodeText(in.bytes);
    // CR LF is folded first so that it becomes one break. Folding lone CRs first would turn each
    // CR LF into two lines.
    text.replace(CrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // split yields at least one item, so constLast is valid even for an empty file, which then
    // gives an empty result.
    if (lines.constLast().isEmpty())
        lines.removeLast();          // the line end of the last line, or an empty file
    QString result;
    for (const QString& line : lines)
        result += line + CrLf;
    return result;
}

TextImport rewriteTextOutput(const QString& path, const QString& header)
{
    TextImport result;
    const std::optional<QString> body = readTextLines(path, result.error);
    if (!body)
        return result;
    result.windowText = header + *body;

    // The new content goes to a temporary file beside the output and
    // replaces it in one rename, so the output is never left half written.
    const QString why = writeWholeFile(path, (header + CrLf + *body).toUtf8());
    if (!why.isEmpty()) {
        result.error = QStringLiteral("'%1' cannot be written: %2").arg(path, why);
        return result;
    }
    result.ok = true;
    return result;
}

QRegularExpression outputPattern(const QString& base, const QString& tag, bool anyTag, const QString& kind,
                                 const QString& extension)
{
    const QString name = base.mid(KVECode::LastPathSeparator(base) + 1);
    // With anyTag the tag is only a prefix: "SC" then also matches "SC12" and "SCX".
    const QString tagPart = QRegularExpression::escape(tag) + (anyTag ? QStringLiteral(".*") : QString());
    // The pattern is anchored at both ends on the escaped file name. Base "C:/d/run", tag "SC1",
    // kind "_text" and extension "TXT" match "run_SC1_text2.txt" but not "xrun_SC1_text.txt".
    return QRegularExpression(QStringLiteral("\\A") + QRegularExpression::escape(name) + QLatin1Char('_') + tagPart
                                  + QRegularExpression::escape(kind) + QStringLiteral(".*\\.")
                                  + QRegularExpression::escape(extension) + QStringLiteral("\\z"),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

QStringList matchingFiles(const QString& folder, const QRegularExpression& pattern)
{
    // An empty path would make QDir list the current folder, so it yields no names instead.
    if (folder.isEmpty())
        return {};
    QStringList names;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : entries)
        if (pattern.match(name).hasMatch())
            names << name;
    return names;
}

QStringList runOutputs(const QString& base, const QString& tag, const QString& kind, const QString& extension)
{
    const QString folder = folderOf(base);
    QStringList paths;
    for (const QString& name : matchingFiles(folder, outputPattern(base, tag, false, kind, extension)))
        paths << folder + name;
    return paths;
}

QStringList templateFolders(RVariant variant, const QString& namedFile, const QString& documentsFolder,
                            const QString& programFolder)
{
    // The order of candidates is kept, and a repeated folder is dropped, so a named file inside
    // the work folder has that folder searched once.
    QStringList candidates{folderOf(namedFile)};
    if (variant == RVariant::Single)
        candidates << workFolder(documentsFolder);
    candidates << (programFolder.isEmpty() ? QString() : programFolder + QLatin1Char('/'));
    QStringList folders;
    for (const QString& folder : candidates)
        if (!folder.isEmpty() && !folders.contains(folder))
            folders << folder;
    return folders;
}

QString findTemplate(const QStringList& folders, const QString& name)
{
    if (name.isEmpty())
        return QString();
    for (const QString& folder : folders) {
        // The exact name is tried first. The case-insensitive scan then finds the file where names
        // differ only in case, taking the first match in name order.
        if (QFileInfo(folder + name).isFile())
            return folder + name;
        const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& entry : entries)
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return folder + entry;
    }
    return QString();
}

void sortNames(QStringList& names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal but for case fall back to plain comparison, so "a.R" and "A.R" always land
        // in one fixed order.
        return c != 0 ? c < 0 : a < b;
    });
}

Lists listFiles(const ListRequest& request)
{
    Lists lists;
    if (request.namedFile.isEmpty())
        return lists;

    QString templateRx = QRegularExpression::wildcardToRegularExpression(templatePattern(request.variant));
    const QRegularExpression templates(templateRx, QRegularExpression::CaseInsensitiveOption);
    for (const QString& folder : templateFolders(request.variant, request.namedFile, request.documentsFolder,
                                                 request.programFolder))
        for (const QString& name : matchingFiles(folder, templates))
            if (!lists.templates.contains(name, Qt::CaseInsensitive))
                lists.templates << name;
    sortNames(lists.templates);

    const QString base = basePath(request.namedFile);
    const QString folder = folderOf(base);
    const QString script = scriptFilePath(base);
    QString tag = tagPrefix(request.variant);
    bool anyTag = true;
    // The script heads the output list when it exists. Only then can its tag narrow the outputs to
    // one exact tag, unless showAll keeps the variant prefix with any tail.
    if (QFileInfo(script).isFile()) {
        lists.outputs << KVECode::GetFileName(script);
        if (!request.showAll) {
            // A script that cannot be read, or has no FILESEL line, gives the empty tag, which is
            // then matched exactly.
            tag = readScriptTag(script);
            anyTag = false;
        }
    }
    const struct {
        const char* kind;
        const char* extension;
    } patterns[] = {{"_text", "TXT"}, {"_log", "LOG"}, {"_graph", "BMP"}, {"_graph", "JPG"}, {"_graph", "PNG"}};
    for (const auto& p : patterns)
        for (const QString& name : matchingFiles(folder, outputPattern(base, tag, anyTag, QLatin1String(p.kind),
                                                                       QLatin1String(p.extension))))
            if (!lists.outputs.contains(name))
                lists.outputs << name;
    sortNames(lists.outputs);
    return lists;
}

EntryType entryType(const QString& path)
{
    const QString upper = path.toUpper();
    // Only the script is recognised by a dotted suffix; the other types go by their last three
    // letters, in any case.
    if (upper.endsWith(QLatin1String(".R")))
        return EntryType::Script;
    const QString end = upper.right(3);
    if (end == QLatin1String("TXT") || end == QLatin1String("LOG"))
        return EntryType::Text;
    if (end == QLatin1String("BMP") || end == QLatin1String("JPG"))
        return EntryType::Picture;
    if (end == QLatin1String("PNG"))
        return EntryType::Png;
    return EntryType::Other;
}

} // namespace RExchange
