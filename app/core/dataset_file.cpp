#include "core/dataset_file.hpp"

#include "core/file_names.hpp"

#include "core/data_sheet.hpp"
#include "core/whole_file.hpp"

#include <QFileInfo>
#include <QStringDecoder>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace DatasetFile {

namespace {

using F = OptionForm;

// Blanks trimmed from both ends; tabs are kept.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// GetCodeValue, also returning the value before its "#" and quote stripping.
void splitLine(const QString& line, QString& key, QString& value, QString* raw)
{
    QString buffer;
    for (const QChar ch : line) {
        if (ch == QLatin1Char(':') || ch == QLatin1Char('=')) {
            key = withoutBlanksAround(buffer).toString();
            buffer.clear();
        } else {
            buffer.append(ch);
        }
    }
    value = trimBlanks(buffer);
    if (raw)
        *raw = value;
    auto strippable = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('#'); };
    if (!value.isEmpty() && strippable(value.front()))
        value.remove(0, 1);
    if (!value.isEmpty() && strippable(value.back()))
        value.chop(1);
}

// The nearest integer, halves to the even one (how stored integer options are read).
double roundHalfEven(double v)
{
    return std::nearbyint(v);
}

QString formatSize(float size)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, size);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    // Str() puts a blank where the sign of a positive number would be.
    if (!std::signbit(size))
        text.prepend(QLatin1Char(' '));
    return text;
}

// The characters 0x80..0x9F of Windows-1252; the rest is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Windows-1252 bytes as text.
QString fromCp1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

// How the lines of a file end, as its first line end shows: at a LF with
// any CRs before it (LF, CR LF, and the CR CR LF that converting CR LF
// once more makes), or at a CR (older Mac programs; a CR LF or a LF alone
// ends a line there too). A LF CR, and a CR CR without a LF, are forms the
// reader does not take.
enum class LineEnds { Lf, Cr, LfCr, CrCr };

LineEnds lineEndsOf(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    // The length of the run of CRs at `i`, `i` left after it.
    const auto crRun = [&bytes, n](qsizetype& i) {
        const qsizetype from = i;
        while (i < n && bytes[i] == '\r')
            ++i;
        return i - from;
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] == '\n')
            return i + 2 < n && bytes[i + 1] == '\r' && bytes[i + 2] != '\n' ? LineEnds::LfCr : LineEnds::Lf;
        if (bytes[i] == '\r') {
            const qsizetype first = crRun(i);
            if (i < n && bytes[i] == '\n')
                return LineEnds::Lf;
            if (first == 1)
                return LineEnds::Cr;
            // Two CRs: an empty line after the first one of a CR file, or
            // lines that each end in CR CR, as the next line end tells.
            while (i < n && bytes[i] != '\r' && bytes[i] != '\n')
                ++i;
            if (i == n || bytes[i] == '\n')
                return LineEnds::Cr;
            return crRun(i) >= 2 && !(i < n && bytes[i] == '\n') ? LineEnds::CrCr : LineEnds::Cr;
        }
    }
    return LineEnds::Lf;
}

// Cursor over the bytes of a file, by lines and by data records. Every
// separator of the format is ASCII, and in UTF-8 no byte of a longer
// character is, so the bytes split where the decoded text would; each line
// or field is decoded on its own.
class Reader {
public:
    Reader(QByteArrayView bytes, bool utf8, LineEnds ends)
        : m_p(bytes.begin()), m_end(bytes.end()), m_utf8(utf8), m_crEnds(ends == LineEnds::Cr)
    {
        // The decoder drops a leading byte-order mark.
        if (utf8 && bytes.startsWith("\xEF\xBB\xBF"))
            m_p += 3;
    }

    bool atEnd() const { return m_p >= m_end; }
    int lineNumber() const { return m_line; }
    // Where the next line or record begins, and the line that begins at
    // such a place (read again, without moving on).
    const char* position() const { return m_p; }
    QString lineAt(const char* at) const
    {
        const char* const end = lineEnd(at);
        return decode(std::string_view(at, static_cast<std::size_t>(end - at)));
    }
    qsizetype remainingBytes() const { return m_end - m_p; }

    // The next line without its line end.
    QString readLine()
    {
        const char* const end = lineEnd(m_p);
        const char* text = end;
        if (!m_crEnds)
            while (text > m_p && text[-1] == '\r')
                --text;
        QString line = decode(std::string_view(m_p, static_cast<std::size_t>(text - m_p)));
        m_p = afterLineEnd(end);
        ++m_line;
        return line;
    }

    // The rest of the text as lines joined by "\n": every line end becomes
    // one, less the one that ends the last line (the writer ends the notes
    // with it). Decoded whole and changed in place, so that a long text
    // (notes of hundreds of megabytes) is held once.
    QString readRest()
    {
        QString text = decode(std::string_view(m_p, static_cast<std::size_t>(m_end - m_p)));
        m_p = m_end;
        QChar* const begin = text.data();
        const QChar* from = begin;
        const QChar* const end = begin + text.size();
        QChar* to = begin;
        const QChar cr(u'\r');
        const QChar lf(u'\n');
        while (from < end) {
            const QChar c = *from++;
            if (c != cr) {
                *to++ = c;
                continue;
            }
            if (m_crEnds) {
                // A CR, or a CR LF, ends the line.
                if (from < end && *from == lf)
                    ++from;
                *to++ = lf;
                continue;
            }
            // A run of CRs before a LF or the end of the text belongs to
            // the line end; any other CR is a character of the line.
            const QChar* run = from;
            while (run < end && *run == cr)
                ++run;
            if (run == end || *run == lf) {
                *to++ = lf;
                from = run < end ? run + 1 : run;
            } else {
                for (const QChar* p = from - 1; p < run; ++p)
                    *to++ = *p;
                from = run;
            }
        }
        qsizetype size = to - begin;
        if (size > 0 && begin[size - 1] == lf)
            --size;
        text.truncate(size);
        return text;
    }

    // The fields of one data row into `row` (the first seven) and their
    // count: a comma or the line end ends a field; a field that begins with
    // a double quote runs to the closing quote, a doubled quote inside
    // standing for one; blanks around a field that is not quoted are
    // dropped. False when a quote is never closed.
    bool readRecord(DataMatrix::Row& row, int& count)
    {
        count = 0;
        ++m_line;
        // The cursor in a local: the loops below then keep it in a register.
        const char* p = m_p;
        const char* const end = m_end;
        // The cells of fields beyond the seventh go nowhere.
        DataCell beyond;
        while (true) {
            while (p < end && *p == ' ')
                ++p;
            DataCell& cell = count < 7 ? row[static_cast<std::size_t>(count)] : beyond;
            if (p < end && *p == '"') {
                const char* const start = ++p;
                const char* close = nullptr;
                bool doubled = false;
                while (p < end) {
                    p = nextQuoteOrLineEnd(p);
                    if (p == end)
                        break;
                    if (*p == '"') {
                        if (p + 1 < end && p[1] == '"') {
                            doubled = true;
                            p += 2;
                            continue;
                        }
                        close = p++;
                        break;
                    }
                    countLineEndInQuotes(p);
                    ++p;
                }
                if (!close) {
                    m_p = p;
                    return false;
                }
                const std::string_view quoted(start, static_cast<std::size_t>(close - start));
                // Text after the closing quote, up to the comma, is kept.
                const std::string_view after =
                    p < end && *p == ',' ? std::string_view() : trimmedBlanks(takeUnquoted(p));
                if (!doubled && after.empty()) {
                    setCell(cell, quoted);
                } else {
                    std::string field;
                    field.reserve(quoted.size() + after.size());
                    for (std::size_t i = 0; i < quoted.size(); ++i) {
                        field += quoted[i];
                        if (quoted[i] == '"')
                            ++i;
                    }
                    field += after;
                    setCell(cell, field);
                }
            } else {
                const std::string_view field = trimmedBlanks(takeUnquoted(p));
                if (!field.empty())
                    setCell(cell, field);
            }
            ++count;
            if (p < end && *p == ',') {
                ++p;
                continue;
            }
            // Line end or end of text ends the row.
            m_p = afterLineEnd(p);
            return true;
        }
    }

private:
    QString decode(std::string_view bytes) const
    {
        const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
        return m_utf8 ? QString::fromUtf8(view) : fromCp1252(view);
    }

    // A line end inside a quoted field, at `at`, ends a line of the file
    // all the same: a LF (one after a CR too, in a file of CR LF ends), or
    // in a file of CR ends a CR, or a LF that no CR comes before.
    void countLineEndInQuotes(const char* at)
    {
        if (*at == (m_crEnds ? '\r' : '\n') || (m_crEnds && *at == '\n' && at[-1] != '\r'))
            ++m_line;
    }

    // A field's cell, set in place: a short plain decimal at once, other
    // plain ASCII as it stands, anything else decoded first.
    void setCell(DataCell& cell, std::string_view field) const
    {
        if (DataCell::readShortDecimal(field, cell))
            return;
        for (const char c : field) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                cell = DataCell::fromText(decode(field));
                return;
            }
        }
        cell = DataCell::fromLatin1Text(field);
    }

    // The first double quote, LF or CR from `p` on, or the end of the
    // text. Eight bytes are looked at together where eight are left: a
    // quoted value of a data row is mostly shorter than that.
    const char* nextQuoteOrLineEnd(const char* p) const
    {
        constexpr std::uint64_t Ones = 0x0101010101010101ULL;
        constexpr std::uint64_t Lows = 0x7F7F7F7F7F7F7F7FULL;
        // The high bit of each byte equal to `b`, and of no other.
        const auto equalTo = [](std::uint64_t word, unsigned char b) {
            const std::uint64_t x = word ^ (Ones * b);
            return ~(((x & Lows) + Lows) | x | Lows);
        };
        while (m_end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (const std::uint64_t found = equalTo(word, '"') | equalTo(word, '\n') | equalTo(word, '\r'))
                return p + firstMarkedByte(found);
            p += 8;
        }
        while (p < m_end && *p != '"' && *p != '\n' && *p != '\r')
            ++p;
        return p;
    }

    // The first byte, in memory order, of a word read from memory whose
    // high bit is set in `marks`.
    static int firstMarkedByte(std::uint64_t marks)
    {
        if constexpr (std::endian::native == std::endian::little)
            return std::countr_zero(marks) / 8;
        else
            return std::countl_zero(marks) / 8;
    }

    static std::string_view trimmedBlanks(std::string_view s)
    {
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        return s;
    }

    // From `p` up to a comma or a line end, `p` left there.
    std::string_view takeUnquoted(const char*& p) const
    {
        const char* const start = p;
        while (p < m_end) {
            const char c = *p;
            if (c == ',' || c == '\n' || (m_crEnds && c == '\r'))
                break;
            if (c == '\r') {
                // A run of CRs ends the line when a LF or the end of the
                // text follows; otherwise it belongs to the field.
                const char* q = p;
                while (q < m_end && *q == '\r')
                    ++q;
                if (q == m_end || *q == '\n')
                    break;
                p = q;
                continue;
            }
            ++p;
        }
        return std::string_view(start, static_cast<std::size_t>(p - start));
    }

    // Where the line that starts at `from` ends: its first line-end byte,
    // or the end of the text.
    const char* lineEnd(const char* from) const
    {
        // An empty file has no bytes at all, not even an address to search.
        if (from >= m_end)
            return m_end;
        if (m_crEnds) {
            const char* p = from;
            while (p < m_end && *p != '\r' && *p != '\n')
                ++p;
            return p;
        }
        const char* nl =
            static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(m_end - from)));
        if (!nl)
            return m_end;
        const char* end = nl;
        while (end > from && end[-1] == '\r')
            --end;
        return end;
    }

    // The first byte after the line end that begins at `at` (`at` itself
    // when none begins there).
    const char* afterLineEnd(const char* at) const
    {
        if (m_crEnds) {
            if (at < m_end && *at == '\r')
                ++at;
            else if (at < m_end && *at == '\n')
                return at + 1;
            if (at < m_end && *at == '\n' && at[-1] == '\r')
                ++at;
            return at;
        }
        const char* p = at;
        while (p < m_end && *p == '\r')
            ++p;
        if (p < m_end && *p == '\n')
            return p + 1;
        // CRs at the end of the text end its last line; any others are
        // no line end.
        return p == m_end ? p : at;
    }

    const char* m_p;
    const char* const m_end;
    const bool m_utf8;
    const bool m_crEnds;
    int m_line = 0;
};

// The rows that the data section holds for a row-count text: as many as
// the sheet gets from it, or, when the sheet keeps its size, the rounded
// count itself (never more than the sheet has).
int rowsToRead(const QString& rowCountText, int sheetRows)
{
    if (const auto rows = sheetRowsFor(rowCountText))
        return *rows;
    const double v = roundHalfEven(DataSheet::leadingNumber(rowCountText));
    if (v <= 0)
        return 0;
    return static_cast<int>(std::min<double>(v, std::max(sheetRows, 0)));
}

// Whether a line, split into fields as a data row is, holds a value: a
// field with anything but blanks, in quotes or not. A row of empty fields
// (nothing, blanks or "") holds none. A doubled quote inside quotes stands
// for a quote, which is a value; so is a quote never closed on the line.
// What nobody sees counts as blank (countsAsBlank), as beside a number: a
// DOS end-of-file mark, the non-breaking space of UTF-8 and of
// Windows-1252, a byte-order mark.
bool holdsAValue(QStringView line)
{
    const auto blank = countsAsBlank;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && blank(line[i]))
            ++i;
        if (i < n && line[i] == QLatin1Char('"')) {
            bool closed = false;
            for (++i; i < n && !closed; ++i) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"'))
                        return true;
                    closed = true;
                } else if (!blank(line[i])) {
                    return true;
                }
            }
            if (!closed)
                return true;
        }
        for (; i < n && line[i] != QLatin1Char(','); ++i)
            if (!blank(line[i]))
                return true;
        if (i >= n)
            return false;
        ++i;
    }
}

LoadError refusal(const QString& path, const QString& why)
{
    return {QStringLiteral("Load"),
            QStringLiteral("The file '%1' could not be loaded: %2").arg(path, why), false};
}

// Files beyond this size are no dataset: a million rows take well under it.
constexpr qint64 MaxFileBytes = qint64(1) << 30;

} // namespace

QString formatCell(const DataCell& cell)
{
    if (cell.isNumber())
        return formatRoundTrip(cell.number());
    if (cell.isText())
        return quoteText(cell.text());
    return QString();
}

QString quoteText(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// ---------------------------------------------------------------------------

QString formatOptionValue(OptionForm form, const OptionValue& value)
{
    switch (form) {
    case F::CheckState: {
        const int v = std::get<int>(value);
        return v < 0 ? QString::number(v) : QLatin1Char(' ') + QString::number(v);
    }
    case F::Flag:
        return std::get<bool>(value) ? QStringLiteral("True") : QStringLiteral("False");
    case F::Text:
    case F::Format:
        return std::get<QString>(value);
    case F::Size:
        return formatSize(std::get<float>(value));
    }
    return QString();
}

std::optional<OptionValue> parseOptionValue(OptionForm form, const QString& text)
{
    switch (form) {
    case F::CheckState: {
        const auto v = parseStrictNumber(text);
        if (!v)
            return std::nullopt;
        const double r = roundHalfEven(*v);
        if (r < 0 || r > 2)
            return std::nullopt;
        return OptionValue(static_cast<int>(r));
    }
    case F::Flag: {
        const QStringView t = withoutBlanksAround(text);
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return OptionValue(true);
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return OptionValue(false);
        if (const auto v = parseStrictNumber(t.toString()))
            return OptionValue(*v != 0.0);
        return std::nullopt;
    }
    case F::Text:
    case F::Format:
        return OptionValue(text);
    case F::Size: {
        const auto v = parseStrictNumber(text);
        if (!v || !std::isfinite(static_cast<float>(*v)))
            return std::nullopt;
        return OptionValue(static_cast<float>(*v));
    }
    }
    return std::nullopt;
}

void GetCodeValue(const QString& line, QString& key, QString& value)
{
    splitLine(line, key, value, nullptr);
}

std::optional<int> sheetRowsFor(const QString& rowCountText)
{
    const double v = DataSheet::leadingNumber(rowCountText);
    if (!(v >= 3))
        return std::nullopt;
    const double rows = roundHalfEven(v + 1) - 1;
    return static_cast<int>(std::min<double>(rows, double(MaxRows) + 1));
}

int firstIncompleteRow(const DataMatrix& matrix)
{
    for (int r = 1; r < matrix.upperRow(); ++r)
        if (matrix.isMissing(DataMatrix::ColX, r) || matrix.isMissing(DataMatrix::ColY, r))
            return r;
    return 0;
}

QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1252(bytes);
}

namespace {

// Appends the notes as UTF-8 with every line ending in CR LF (a LF alone
// gains its CR; a CR without a LF stays as it is), and a CR LF after them.
// Encoded piece by piece onto the file's bytes: notes of hundreds of
// megabytes are not copied whole on the way.
void appendNotes(QByteArray& bytes, QStringView notes)
{
    const auto encode = [&bytes](QStringView piece) {
        constexpr qsizetype Chunk = qsizetype(1) << 20;
        while (!piece.isEmpty()) {
            qsizetype n = std::min(piece.size(), Chunk);
            // A surrogate pair is encoded whole, never split between pieces.
            if (n < piece.size() && piece[n - 1].isHighSurrogate() && piece[n].isLowSurrogate())
                --n;
            bytes += piece.first(n).toUtf8();
            piece = piece.sliced(n);
        }
    };
    qsizetype from = 0;
    for (qsizetype lf = notes.indexOf(u'\n'); lf >= 0; lf = notes.indexOf(u'\n', from)) {
        const bool hasCr = lf > from && notes[lf - 1] == u'\r';
        encode(notes.sliced(from, hasCr ? lf - 1 - from : lf - from));
        bytes += "\r\n";
        from = lf + 1;
    }
    encode(notes.sliced(from));
    bytes += "\r\n";
}

} // namespace

QByteArray formatDataset(const DatasetState& state, FileVersion version)
{
    const QLatin1String eol("\r\n");
    QString out;
    out += QStringLiteral("%1,%2,%3").arg(version.major).arg(version.minor).arg(version.revision) + eol;
    for (int i = 0; i < OptionCount; ++i)
        out += QLatin1String(optionKeys()[static_cast<std::size_t>(i)].key) + QLatin1Char('=')
               + formatOptionValue(optionKeys()[static_cast<std::size_t>(i)].form, state.options[i]) + eol;

    // "N=" must name the rows that follow, or the reader would take the
    // notes for data: a count typed into the box but never applied is
    // replaced by the sheet's own, and so is a text that would not read
    // back as written, blanks aside (a ":" or "=" in it, a quote or "#" at
    // an end).
    const int sheetRows = std::max(state.matrix.upperRow() - 1, 0);
    const auto readsBack = [](const QString& text) {
        QString key;
        QString value;
        splitLine(QLatin1String("N=") + text, key, value, nullptr);
        return key == QLatin1String("N") && value == trimBlanks(text);
    };
    const QString rowCount = sheetRowsFor(state.rowCountText) == std::optional<int>(sheetRows)
                                     && readsBack(state.rowCountText)
                                 ? state.rowCountText
                                 : QString::number(sheetRows);
    out += QLatin1String("N=") + rowCount + eol;
    out += QLatin1String("DATA:") + eol;
    for (int r = 1; r <= sheetRows; ++r) {
        for (int c = 1; c < DataMatrix::Columns; ++c) {
            if (c > 1)
                out += QLatin1Char(',');
            out += formatCell(state.matrix.cell(c, r));
        }
        out += eol;
    }
    QByteArray bytes = out.toUtf8();
    if (!state.notes.isEmpty()) {
        bytes += "NOTES:\r\n";
        appendNotes(bytes, state.notes);
    }
    return bytes;
}

namespace {

// The steps of reading a file, one section each. A step reads its section
// into the content and returns nothing, or the refusal of the file.
using Refusal = std::optional<LoadError>;

// Whether the line is the one the notes follow.
bool isNotesLine(const QString& line)
{
    QString key;
    QString value;
    GetCodeValue(line, key, value);
    return key.toUpper() == QLatin1String("NOTES");
}

// What the bytes are before any line is read: text, with lines that end
// in a form the reader takes.
Refusal refusedForm(QByteArrayView bytes, LineEnds ends, const QString& path)
{
    if (bytes.contains('\0'))
        return refusal(path, QStringLiteral("it is not a text file."));
    if (ends == LineEnds::LfCr || ends == LineEnds::CrCr)
        return refusal(path, QStringLiteral("its lines end in %1, which KVE does not read (it reads lines that end "
                                            "in CR LF, LF or CR).")
                                 .arg(ends == LineEnds::LfCr ? QLatin1String("LF CR") : QLatin1String("CR CR")));
    return std::nullopt;
}

// The version line: major, minor and revision; only the major is checked.
Refusal readVersionLine(Reader& reader, DatasetContent& content, const QString& path)
{
    const QStringList parts = reader.readLine().split(QLatin1Char(','));
    std::array<double, 3> numbers{};
    bool versionOk = parts.size() == 3;
    for (int i = 0; versionOk && i < 3; ++i) {
        const auto v = parseStrictNumber(parts[i]);
        versionOk = v.has_value() && std::abs(*v) < 1e9;
        if (versionOk)
            numbers[i] = roundHalfEven(*v);
    }
    if (!versionOk)
        return refusal(path, QStringLiteral("it is not a KVE dataset file (its first line holds no version numbers)."));
    content.version = {int(numbers[0]), int(numbers[1]), int(numbers[2])};
    if (content.version.major < 2)
        return LoadError{QStringLiteral("Load"),
                         QStringLiteral("The version of this file is not compatible with this version of KVE. The "
                                        "loading will be aborted."),
                         true};
    return std::nullopt;
}

// The option lines, the row count among them, up to the "DATA" line.
Refusal readOptionLines(Reader& reader, DatasetContent& content, const QString& path)
{
    while (!reader.atEnd()) {
        const QString line = reader.readLine();
        // A CR inside a line ends no line: the file's lines end in more
        // than one way, and what follows the CR may be a line of its own
        // that would be lost in this one.
        if (line.contains(QLatin1Char('\r')))
            return refusal(path, QStringLiteral("line %1 holds a CR that ends no line: its lines end in more than "
                                                "one way (CR and CR LF or LF).")
                                     .arg(reader.lineNumber()));
        QString key;
        QString value;
        QString raw;
        splitLine(line, key, value, &raw);
        if (key.isEmpty()) {
            content.settings.push_back({-1, OptionValue()});
            continue;
        }
        const QString upper = key.toUpper();
        if (upper == QLatin1String("DATA")) {
            content.hasData = true;
            return std::nullopt;
        }
        if (upper == QLatin1String("N")) {
            if (DataSheet::leadingNumber(value) > MaxRows)
                return refusal(path, QStringLiteral("its row count N=%1 is not valid (at most %2 rows).")
                                         .arg(visibleText(value))
                                         .arg(MaxRows));
            content.rowCountText = value;
            continue;
        }
        const int index = findOptionKey(key);
        if (index < 0)
            continue;
        const OptionKey& k = optionKeys()[static_cast<std::size_t>(index)];
        // A format keeps its "#" signs: stripping them would change the
        // format text at every load and save.
        const auto parsed = parseOptionValue(k.form, k.form == F::Format ? raw : value);
        if (!parsed)
            return refusal(path, QStringLiteral("line %1 gives %2 the value '%3', which is not valid.")
                                     .arg(reader.lineNumber())
                                     .arg(QLatin1String(k.key), visibleText(value)));
        content.settings.push_back({index, *parsed});
    }
    return std::nullopt;
}

// The data rows, as many as the row count asks for: that of the file's
// N= line, or without one the count of the sheet the file is opened into.
Refusal readDataRows(Reader& reader, DatasetContent& content, const QString& path, const QString& currentRowCountText,
                     int currentSheetRows)
{
    const QString countText = content.rowCountText.value_or(currentRowCountText);
    const int sheetRows =
        content.rowCountText ? sheetRowsFor(countText).value_or(currentSheetRows) : currentSheetRows;
    const int rows = rowsToRead(countText, sheetRows);
    // A file whose rows end early: its notes, or its end, where a row
    // should be.
    const auto endsEarly = [&](int read) {
        if (content.rowCountText)
            return refusal(path, QStringLiteral("it ends after %1 of its %2 data rows.").arg(read).arg(rows));
        return refusal(path, QStringLiteral("it ends after %1 of the %2 data rows that the Dataset points box gives "
                                            "(the file has no line N=).")
                                 .arg(read)
                                 .arg(rows));
    };
    // A row takes at least its six commas: a count far beyond what the
    // file can hold reserves nothing for rows that are not there.
    content.rows.reserve(std::size_t(std::min<qsizetype>(rows, reader.remainingBytes() / 6 + 1)));
    int fields = 0;
    for (int r = 1; r <= rows; ++r) {
        if (reader.atEnd())
            return endsEarly(r - 1);
        const int line = reader.lineNumber() + 1;
        const char* const lineStart = reader.position();
        // Read in place: a row that is refused goes with the content.
        DataMatrix::Row& row = content.rows.emplace_back();
        const bool closed = reader.readRecord(row, fields);
        if (closed && fields == 7)
            continue;
        if (isNotesLine(reader.lineAt(lineStart)))
            return endsEarly(r - 1);
        if (!closed)
            return refusal(path, QStringLiteral("a quoted value that begins on line %1 is never closed.").arg(line));
        return refusal(path,
                       QStringLiteral("line %1 holds %2 values where a data row holds 7.").arg(line).arg(fields));
    }
    return std::nullopt;
}

// The notes: every line after the "NOTES" line. A line between the rows
// and the notes that holds a value (a row added by hand without raising
// N=, whole or short) would be left out without a word, and lost at the
// next save: the file is refused instead, so the user can correct N=. A
// line that holds nothing (an empty line, a spreadsheet's trailing
// ",,,,,,") loses nothing and is passed over.
Refusal readNotes(Reader& reader, DatasetContent& content, const QString& path)
{
    while (!reader.atEnd()) {
        const QString line = reader.readLine();
        if (isNotesLine(line)) {
            content.notes = reader.readRest();
            return std::nullopt;
        }
        if (content.rowCountText && holdsAValue(line))
            return refusal(path, QStringLiteral("line %1 holds a data row after the %2 rows that its line N=%3 "
                                                "gives. Set N= to the number of data rows to load it.")
                                     .arg(reader.lineNumber())
                                     .arg(content.rows.size())
                                     .arg(visibleText(*content.rowCountText)));
    }
    return std::nullopt;
}

} // namespace

LoadResult parseDataset(QByteArrayView bytes, const QString& path, const QString& currentRowCountText,
                        int currentSheetRows)
{
    LoadResult result;
    const LineEnds ends = lineEndsOf(bytes);
    Refusal refused = refusedForm(bytes, ends, path);
    if (refused) {
        result.error = std::move(*refused);
        return result;
    }
    // UTF-8 when the bytes are valid UTF-8, as decodeText() reads them.
    Reader reader(bytes, bytes.isValidUtf8(), ends);
    DatasetContent content;
    refused = readVersionLine(reader, content, path);
    if (!refused)
        refused = readOptionLines(reader, content, path);
    if (!refused && content.hasData)
        refused = readDataRows(reader, content, path, currentRowCountText, currentSheetRows);
    if (!refused && content.hasData)
        refused = readNotes(reader, content, path);
    if (refused)
        result.error = std::move(*refused);
    else
        result.content = std::move(content);
    return result;
}

LoadResult LoadFile(const QString& Filename, const QString& currentRowCountText, int currentSheetRows,
                    const ReadOptions& reading)
{
    const QFileInfo info(Filename);
    if (const QString why = FileNames::whyUnreadable(Filename); !why.isEmpty()) {
        LoadResult r;
        r.error = refusal(FileNames::shown(Filename), why);
        return r;
    }
    if (!info.isFile()) {
        LoadResult r;
        r.error = refusal(Filename, !info.exists() ? QStringLiteral("the file does not exist.")
                                    : info.isDir() ? QStringLiteral("it is a folder, not a file.")
                                                   : QStringLiteral("it is not a regular file."));
        return r;
    }
    // Read into memory, not mapped: a file that another program shortens
    // while it is mapped would end KVE with all its windows.
    const FileBytes file = readWholeFile(Filename, MaxFileBytes, reading);
    if (!file.ok()) {
        LoadResult r;
        r.error = refusal(Filename, file.tooLarge ? QStringLiteral("it is too large to be a dataset file.")
                                                  : file.error + QLatin1Char('.'));
        return r;
    }
    return parseDataset(file.bytes, Filename, currentRowCountText, currentSheetRows);
}

QString SaveFile(const QString& Filename, const DatasetState& state, FileVersion version)
{
    return writeWholeFile(Filename, formatDataset(state, version));
}

std::vector<int> optionsNotGiven(const DatasetContent& content)
{
    std::array<bool, OptionCount> given{};
    for (const OptionSetting& s : content.settings)
        if (s.index >= 0)
            given[static_cast<std::size_t>(s.index)] = true;
    std::vector<int> missing;
    for (int i = 0; i < OptionCount; ++i)
        if (!given[static_cast<std::size_t>(i)])
            missing.push_back(i);
    return missing;
}

void applyContent(const DatasetContent& content, DatasetState& state)
{
    const DatasetOptions defaults = defaultOptions();
    for (const int i : optionsNotGiven(content))
        applyOption(state.options, i, defaults[static_cast<std::size_t>(i)]);
    for (const OptionSetting& s : content.settings)
        if (s.index >= 0)
            applyOption(state.options, s.index, s.value);
    if (content.rowCountText) {
        state.rowCountText = *content.rowCountText;
        if (const auto rows = sheetRowsFor(state.rowCountText))
            state.matrix.resize(*rows + 1);
    }
    state.matrix.clear();
    if (!content.hasData) {
        state.notes.clear();
        return;
    }
    if (int(content.rows.size()) > state.matrix.upperRow() - 1)
        state.matrix.resize(int(content.rows.size()) + 1);
    for (std::size_t r = 0; r < content.rows.size(); ++r)
        for (int c = 0; c < 7; ++c)
            state.matrix.cell(c + 1, int(r) + 1) = content.rows[r][c];
    state.notes = content.notes;
}

} // namespace DatasetFile
