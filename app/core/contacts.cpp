/*
 * Reads, extends and rewrites a contacts file of one entry per line, and turns vCard or CSV import
 * files into contacts. Read decodes each line on its own, sets aside lines holding a control
 * character together with how many entries came before them, and drops repeats found by
 * EntryIndex, which matches whole entries and bare addresses after trimming and case folding.
 * Write puts a new list of entries back and slots each set-aside line in after the last entry that
 * preceded it in the file, while Append keeps the whole old content and adds new lines after it.
 * ReadImportFile picks the vCard or CSV parser by suffix or first line, and both parsers pass
 * every contact through take, which counts one holding a control character as refused.
 */
#include "core/contacts.hpp"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include "core/dataset_file.hpp"
#include "core/kve_code.hpp"
#include "core/whole_file.hpp"

#include <algorithm>

namespace Contacts {

namespace {

// The address between "<" and ">" of an entry; empty when it has none.
QString angleAddress(const QString& entry)
{
    // The last "<" counts, so "A <x> <b@c>" gives "b@c"; a "<" with no ">" after it gives an empty
    // address.
    const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
    if (open < 0)
        return QString();
    const qsizetype close = entry.indexOf(QLatin1Char('>'), open);
    return close < 0 ? QString() : entry.mid(open + 1, close - open - 1).trimmed();
}

QString folded(const QString& text)
{
    // Trimmed and case-folded, so comparisons ignore case and surrounding blanks.
    return text.trimmed().toCaseFolded();
}

QString writeWhole(const QString& path, const QByteArray& bytes)
{
    const QString why = writeWholeFile(path, bytes);
    // An empty reason means success and stays empty; a failure is prefixed with the path.
    return why.isEmpty() ? why : QStringLiteral("%1: %2").arg(path, why);
}

QByteArray linesWithCrLf(const QStringList& lines)
{
    QByteArray bytes;
    // Each line is written as UTF-8 ending in CR LF; a line holding a control character is left
    // out without a word.
    for (const QString& line : lines)
        if (!KVECode::HoldsControlCharacter(line))
            bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// Adds a contact read from an import file, or counts it as refused.
void take(ImportResult& result, const ImportedContact& contact)
{
    // A control character in any of the three fields refuses the whole contact, since its entry
    // would not stay on one line of the contacts file.
    if (KVECode::HoldsControlCharacter(contact.lastName) || KVECode::HoldsControlCharacter(contact.firstName)
        || KVECode::HoldsControlCharacter(contact.email))
        ++result.refused;
    else
        result.contacts << contact;
}

// ---- vCard ----

// A value's escapes: "\n" and "\N" a line break, "\," "\;" "\:" "\\" the
// character itself.
QString unescapeVCard(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash as the last character has nothing to escape and is kept as it stands; "a\,b"
        // gives "a,b".
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The components of a structured value, split at ";" that is not escaped.
QStringList vCardComponents(const QString& value)
{
    // Escapes are carried over intact while splitting, so "\;" does not split, and each part is
    // unescaped afterwards: "Doe;John" gives "Doe" and "John"; an empty value gives one empty
    // part.
    QStringList parts{QString()};
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            parts.last() += value[i];
            parts.last() += value[++i];
        } else if (value[i] == QLatin1Char(';')) {
            parts << QString();
        } else {
            parts.last() += value[i];
        }
    }
    for (QString& p : parts)
        p = unescapeVCard(p);
    return parts;
}

QByteArray decodeQuotedPrintable(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        bool ok = false;
        // "=41" gives the byte 0x41; an "=" not followed by two hex digits within the text is
        // dropped and the characters after it are kept.
        const int byte = text.mid(i + 1, 2).toInt(&ok, 16);
        if (ok && i + 2 < text.size()) {
            out += static_cast<char>(byte);
            i += 2;
        }
    }
    return out;
}

struct VCardProperty {
    QString name;                        // upper case, without group
    QString value;                       // decoded, still escaped
};

VCardProperty parseProperty(const QString& line, bool& quotedPrintable)
{
    // The value starts after the first ":" outside double quotes.
    qsizetype colon = -1;
    bool quoted = false;
    // The search stops at the first such colon, so a colon inside a quoted parameter value or in
    // the value itself does not split.
    for (qsizetype i = 0; i < line.size() && colon < 0; ++i) {
        if (line[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (line[i] == QLatin1Char(':') && !quoted)
            colon = i;
    }
    VCardProperty p;
    if (colon < 0)
        return p;
    const QStringList head = line.left(colon).split(QLatin1Char(';'));
    // The part before the first ";" without any group prefix: "item1.EMAIL" gives "EMAIL".
    p.name = head.first().section(QLatin1Char('.'), -1).trimmed().toUpper();
    QString charset = QStringLiteral("UTF-8");
    // Reset only once a colon is found; a line without one leaves the caller's flag as it was.
    quotedPrintable = false;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QString param = head[i].trimmed().toUpper();
        if (param == QLatin1String("QUOTED-PRINTABLE") || param == QLatin1String("ENCODING=QUOTED-PRINTABLE"))
            quotedPrintable = true;
        else if (param.startsWith(QLatin1String("CHARSET=")))
            charset = head[i].trimmed().mid(8);
    }
    p.value = line.mid(colon + 1);
    if (quotedPrintable) {
        // A charset the decoder does not know falls back to UTF-8; values that are not
        // quoted-printable stay as the text was already decoded.
        QStringDecoder named(charset.toLatin1().constData());
        QStringDecoder utf8(QStringDecoder::Utf8);
        QStringDecoder& decoder = named.isValid() ? named : utf8;
        // The encoded value is ASCII, so its characters give back the encoded bytes one for one.
        p.value = decoder(decodeQuotedPrintable(p.value.toLatin1()));
    }
    return p;
}

// The logical lines of a vCard file: folded lines (a line break followed
// by a blank or tab) joined, and quoted-printable values continued after a
// line that ends in "=".
QStringList logicalLines(const QString& text)
{
    QString t = text;
    // CR LF and lone CR both become LF before splitting.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& raw : t.split(QLatin1Char('\n'))) {
        // A folded line continues the previous one with its first blank or tab removed.
        if (!lines.isEmpty() && (raw.startsWith(QLatin1Char(' ')) || raw.startsWith(QLatin1Char('\t')))) {
            lines.last() += raw.mid(1);
            continue;
        }
        // A soft line break: the previous line ends in "=" and its property part names
        // QUOTED-PRINTABLE, so the "=" goes and the next line is joined whole.
        if (!lines.isEmpty() && lines.last().endsWith(QLatin1Char('='))
            && lines.last().section(QLatin1Char(':'), 0, 0).toUpper().contains(QLatin1String("QUOTED-PRINTABLE"))) {
            lines.last().chop(1);
            lines.last() += raw;
            continue;
        }
        lines << raw;
    }
    return lines;
}

// ---- CSV ----

QList<QStringList> csvRecords(const QString& text, QChar delimiter)
{
    // Quoted fields may hold the delimiter and line breaks, and "" inside quotes is one quote; a
    // quote in the middle of a field also starts quoting, so a"b" gives ab.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // Whether the record so far has seen a delimiter or a quote, so a line of just "," or "" still
    // makes a record while an empty line makes none.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                    field += text[++i];
                else
                    quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == delimiter) {
            record << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF counts as one record break.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty()) {
                record << field;
                records << record;
            }
            record.clear();
            field.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (any || !field.isEmpty()) {
        record << field;
        records << record;
    }
    return records;
}

// The delimiter used most often outside quotes on the first line: "Name;E-mail;Phone" has two
// semicolons and no comma, giving ";". Ties keep the earlier candidate, and a line with none gives
// ",".
QChar csvDelimiter(const QString& text)
{
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    QChar best = QLatin1Char(',');
    qsizetype most = 0;
    for (const QChar d : {QChar(QLatin1Char(',')), QChar(QLatin1Char(';')), QChar(QLatin1Char('\t'))}) {
        qsizetype count = 0;
        bool quoted = false;
        for (const QChar c : firstLine) {
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (c == d && !quoted)
                ++count;
        }
        if (count > most) {
            most = count;
            best = d;
        }
    }
    return best;
}

// A heading reduced to lower-case letters and digits: "E-mail 1 - Value"
// gives "email1value".
QString headingKey(const QString& heading)
{
    QString key;
    for (const QChar c : heading.toLower())
        if (c.isLetterOrNumber())
            key += c;
    return key;
}

qsizetype findColumn(const QStringList& keys, std::initializer_list<const char*> names)
{
    // The names are tried in the given order, so an earlier name wins whatever column it is in.
    for (const char* name : names) {
        const qsizetype at = keys.indexOf(QLatin1String(name));
        if (at >= 0)
            return at;
    }
    return -1;
}

} // namespace

QString FilePath(const QString& documentsFolder)
{
    // An empty folder gives an empty path, which Read treats as no file.
    if (documentsFolder.isEmpty())
        return QString();
    return documentsFolder + QStringLiteral("/KVE Files/Contacts.DAT");
}

ReadResult Read(const QString& path, const ReadOptions& reading)
{
    ReadResult result;
    // A missing file is no error: it reads as an empty list.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return result;
    const FileBytes file = readWholeFile(path, std::numeric_limits<qint64>::max(), reading);
    if (!file.ok()) {
        result.error = QStringLiteral("%1: %2").arg(path, file.error);
        return result;
    }
    const QByteArray& bytes = file.bytes;
    EntryIndex index;
    // Line by line: entries appended by this program (UTF-8) may follow
    // lines of an older file in Windows-1252.
    for (QByteArray line : bytes.split('\n')) {
        // The CR of a CR LF line end goes before decoding.
        if (line.endsWith('\r'))
            line.chop(1);
        const QString entry = DatasetFile::decodeText(line);
        if (entry.trimmed().isEmpty())
            continue;
        if (KVECode::HoldsControlCharacter(entry)) {
            // Kept as raw bytes with the number of entries read before it, so Write can put the
            // line back where it was.
            result.unreadable << UnreadableLine{line, result.entries.size()};
            continue;
        }
        // A repeat is counted, not listed, and the first occurrence stays.
        if (index.repeats(entry)) {
            ++result.duplicates;
            continue;
        }
        result.entries << entry;
        index.add(entry);
    }
    return result;
}

EntryIndex::EntryIndex(const QStringList& entries)
{
    for (const QString& e : entries)
        add(e);
}

void EntryIndex::add(const QString& entry)
{
    // Both the whole entry and its address are indexed, so a later bare address is caught as well.
    m_entries.insert(folded(entry));
    const QString address = angleAddress(entry);
    if (!address.isEmpty())
        m_addresses.insert(folded(address));
}

bool EntryIndex::repeats(const QString& line) const
{
    const QString key = folded(line);
    return m_entries.contains(key) || (!line.contains(QLatin1Char('<')) && m_addresses.contains(key));
}

bool EntryIndex::holdsImport(const QString& entry, const QString& email) const
{
    // The imported address is compared with whole entries, so it matches an entry that is just
    // that address.
    return m_entries.contains(folded(entry)) || m_entries.contains(folded(email));
}

QString Append(const QString& path, const QStringList& lines, const ReadOptions& reading)
{
    const QFileInfo info(path);
    // The folder is created first, so the first save into a new documents folder works.
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("%1: the folder could not be created").arg(info.absolutePath());
    QByteArray bytes;
    if (info.exists()) {
        // Read whole or not at all: the file is written back with the new
        // lines, and a part of it would replace the whole.
        FileBytes old = readWholeFile(path, std::numeric_limits<qint64>::max(), reading);
        if (!old.ok())
            return QStringLiteral("%1: %2").arg(path, old.error);
        bytes = std::move(old.bytes);
        // A last line without its line break gets one, so the first new
        // entry starts a line of its own.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += "\r\n";
    }
    // The whole file is written back with the new lines after the old content.
    return writeWhole(path, bytes + linesWithCrLf(lines));
}

QString Write(const QString& path, const QStringList& entries, const ReadResult& read)
{
    // Where each entry of the file now stands in the list; -1 when removed.
    QHash<QString, qsizetype> position;
    // Walking backwards makes the first position win when an entry stands twice in the list.
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        position.insert(entries[i], i);
    // kept[i + 1]: the unreadable lines written after entry i (kept[0]: at the start).
    QList<QByteArray> kept(entries.size() + 1);
    // The highest new position among the entries read before the unreadable line; it never falls
    // as the scan goes on. With file entries A, B, then the line, and new list B, C, A, the anchor
    // is 2 and the line follows A; with both removed, it is -1 and the line goes first.
    qsizetype anchor = -1;
    qsizetype scanned = 0;
    for (const UnreadableLine& line : read.unreadable) {
        for (; scanned < line.after && scanned < read.entries.size(); ++scanned)
            anchor = std::max(anchor, position.value(read.entries[scanned], -1));
        kept[anchor + 1] += line.bytes + "\r\n";
    }
    QByteArray bytes = kept[0];
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // An entry holding a control character is not written.
        if (!KVECode::HoldsControlCharacter(entries[i]))
            bytes += entries[i].toUtf8() + "\r\n";
        bytes += kept[i + 1];
    }
    return writeWhole(path, bytes);
}

QString CountCaption(qsizetype count)
{
    // Zero gives "No contacts"; any other count is written as a number.
    return count == 0 ? QStringLiteral("No contacts") : QString::number(count) + QStringLiteral(" contacts");
}

QString UnreadableCaption(qsizetype lines)
{
    // No unreadable lines give no caption.
    if (lines == 0)
        return QString();
    if (lines == 1)
        return QStringLiteral("1 line of the contacts file could not be read (it holds a tab or another control "
                              "character); it is kept in the file as it stands.");
    return QStringLiteral("%1 lines of the contacts file could not be read (each holds a tab or another control "
                          "character); they are kept in the file as they stand.")
        .arg(lines);
}

ImportResult ReadImportFile(const QString& path, const ReadOptions& reading)
{
    ImportResult result;
    const FileBytes file = readWholeFile(path, std::numeric_limits<qint64>::max(), reading);
    if (!file.ok()) {
        result.error = QStringLiteral("%1: %2").arg(path, file.error);
        return result;
    }
    const QString text = DatasetFile::decodeText(file.bytes);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A suffix of vcf or vcard, or text opening with BEGIN:VCARD in any case, selects vCard;
    // anything else is read as CSV.
    const bool vcard = suffix == QLatin1String("vcf") || suffix == QLatin1String("vcard")
                       || text.trimmed().startsWith(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive);
    return vcard ? ParseVCard(text) : ParseCsv(text);
}

ImportResult ParseVCard(const QString& text)
{
    ImportResult result;
    // Only properties between BEGIN:VCARD and END count; a new BEGIN clears the fields, so a card
    // without END is dropped, as is one still open at the end of the text.
    bool inCard = false;
    bool anyCard = false;
    QStringList name;
    QString fullName;
    QString email;
    bool emailSeen = false;
    for (const QString& line : logicalLines(text)) {
        bool quotedPrintable = false;
        const VCardProperty p = parseProperty(line, quotedPrintable);
        const QString value = p.value.trimmed();
        if (p.name == QLatin1String("BEGIN") && value.compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0) {
            inCard = true;
            anyCard = true;
            name.clear();
            fullName.clear();
            email.clear();
            emailSeen = false;
        } else if (!inCard) {
            continue;
        } else if (p.name == QLatin1String("END")) {
            ImportedContact c;
            c.lastName = name.value(0).trimmed();
            c.firstName = name.value(1).trimmed();
            // Without name components, the full name goes into the last name.
            if (c.lastName.isEmpty() && c.firstName.isEmpty())
                c.lastName = fullName.trimmed();
            c.email = email;
            take(result, c);
            inCard = false;
        } else if (p.name == QLatin1String("N")) {
            name = vCardComponents(p.value);
        } else if (p.name == QLatin1String("FN")) {
            fullName = unescapeVCard(p.value);
        } else if (p.name == QLatin1String("EMAIL") && !emailSeen) {
            email = unescapeVCard(value).trimmed();
            emailSeen = true;
        }
    }
    if (!anyCard)
        result.error = QStringLiteral("The file holds no vCard (no line BEGIN:VCARD).");
    return result;
}

ImportResult ParseCsv(const QString& text)
{
    ImportResult result;
    // The first record holds the headings; every later record is one contact.
    const QList<QStringList> records = csvRecords(text, csvDelimiter(text));
    if (records.isEmpty()) {
        result.error = QStringLiteral("The file is empty.");
        return result;
    }
    QStringList keys;
    for (const QString& heading : records.first())
        keys << headingKey(heading);
    const qsizetype last = findColumn(keys, {"lastname", "familyname", "surname", "last"});
    const qsizetype first = findColumn(keys, {"firstname", "givenname", "first"});
    const qsizetype name = findColumn(keys, {"displayname", "name", "fullname"});
    qsizetype mail = -1;
    // The first heading starting with "email" or "primaryemail" that holds neither "type" nor
    // "label": "E-mail 1 - Type" gives "email1type" and is skipped, while "E-mail 1 - Value" is
    // taken.
    for (qsizetype i = 0; i < keys.size() && mail < 0; ++i) {
        const QString& k = keys[i];
        if ((k.startsWith(QLatin1String("email")) || k.startsWith(QLatin1String("primaryemail")))
            && !k.contains(QLatin1String("type")) && !k.contains(QLatin1String("label")))
            mail = i;
    }
    if (mail < 0) {
        result.error = QStringLiteral("The file has no e-mail column (a heading such as \"E-mail Address\").");
        return result;
    }
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& fields = records[r];
        ImportedContact c;
        // A record shorter than the column gives an empty field through value().
        c.lastName = last >= 0 ? fields.value(last).trimmed() : QString();
        c.firstName = first >= 0 ? fields.value(first).trimmed() : QString();
        if (c.lastName.isEmpty() && c.firstName.isEmpty() && name >= 0)
            c.lastName = fields.value(name).trimmed();
        c.email = fields.value(mail).trimmed();
        take(result, c);
    }
    return result;
}

QString Entry(const ImportedContact& contact)
{
    return contact.lastName + QStringLiteral(", ") + contact.firstName + QStringLiteral(" <") + contact.email
           + QLatin1Char('>');
}

QString ImportProgress(qint64 i, qint64 n)
{
    // No total gives ".%" rather than a division by zero.
    if (n <= 0)
        return QStringLiteral(".%");
    // Tenths of a percent, rounded half up, in whole numbers: 1000 i / n.
    const qint64 tenths = (2000 * i + n) / (2 * n);
    const qint64 whole = tenths / 10;
    const qint64 tenth = tenths % 10;
    // A zero whole part and a zero tenth are left out, so 1 tenth shows as ".1%" and 0 as ".%".
    return (whole > 0 ? QString::number(whole) : QString()) + QLatin1Char('.')
           + (tenth != 0 ? QString::number(tenth) : QString()) + QLatin1Char('%');
}

} // namespace Contacts
