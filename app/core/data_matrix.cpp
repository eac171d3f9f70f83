/*
 * Keeps the dataset's cells compactly and reads numbers by one strict rule. parseStrictNumber
 * trims blanks (countsAsBlank) and checks the decimal grammar itself, then lets std::from_chars
 * produce the value, with Qt's reader taking over on underflow. DataCell runs that parser once,
 * when a text is set. It stores a short plain decimal inside its own 64 bits, and keeps a longer
 * exact decimal or any other text in a heap block that it owns, frees and deep-copies. DataMatrix
 * holds rows 1..upperRow of seven cells each, allocates row storage only when a cell is first
 * written, and reads every row past the stored ones as empty.
 */
#include "core/data_matrix.hpp"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>

static_assert(sizeof(void*) == 8, "DataCell keeps heap addresses in 48 bits");
// DataCell must be exactly its one 64-bit word: every form, pointer or not, is packed into m_bits.
static_assert(sizeof(DataCell) == 8);

// ---------------------------------------------------------------------------
// The strict number rule.

namespace {

// A byte is taken as the Latin-1 character of the same code, so 0xA0 (the non-breaking space)
// counts as blank, just as in the QString overload.
bool isBlankByte(char c)
{
    return countsAsBlank(QChar(static_cast<unsigned char>(c)));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Powers of ten that are exact doubles.
constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal as this program writes one: "-" only when negative, an
// integer part without needless leading zeros, a point only with digits
// after it, no exponent.
struct PlainDecimal {
    bool negative = false;
    int decimals = 0;              // digits after the point
    int significant = 0;           // digits from the first non-zero one
    std::uint64_t mantissa = 0;    // the digits as an integer (when significant <= 19)
};

// Accepts only the program's own decimal form: "7", "0.5" and "-12.50" pass, while "07", "5.",
// ".5", "+3" and "1e5" are refused. For "-12.50" it gives negative, decimals 2, significant 4 and
// mantissa 1250.
std::optional<PlainDecimal> plainDecimal(std::string_view s)
{
    PlainDecimal d;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        d.negative = true;
        ++i;
    }
    const std::size_t integerStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    const std::size_t integerDigits = i - integerStart;
    // A lone "0" is allowed as the integer part; any longer integer part may not start with 0.
    if (integerDigits == 0 || (integerDigits > 1 && s[integerStart] == '0'))
        return std::nullopt;
    std::size_t fractionStart = i;
    if (i < s.size() && s[i] == '.') {
        fractionStart = ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        if (i == fractionStart)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    d.decimals = static_cast<int>(i - fractionStart);
    // Leading zeros count neither as significant digits nor toward the mantissa, so "0.0031" gives
    // significant 2 and mantissa 31. Past 19 digits the mantissa stops growing, since 19 decimal
    // digits always fit in 64 bits; only the count goes on.
    for (std::size_t k = integerStart; k < s.size(); ++k) {
        if (s[k] == '.')
            continue;
        const int digit = s[k] - '0';
        if (d.significant == 0 && digit == 0)
            continue;
        if (++d.significant <= 19)
            d.mantissa = d.mantissa * 10 + static_cast<std::uint64_t>(digit);
    }
    return d;
}

// The value of a plain decimal of at most 13 digits with at most 22
// decimals: an integer below 2^53 divided by an exact power of ten, one
// correctly rounded division, so the same double as any exact reader
// (std::from_chars) gives.
double shortDecimalValue(bool negative, std::uint64_t mantissa, int decimals)
{
    // With the mantissa below 2^53 and at most 22 decimals, both operands are exact, e.g. 1250 /
    // 1e2 = 12.5.
    const double v = static_cast<double>(mantissa) / kPow10[static_cast<std::size_t>(decimals)];
    return negative ? -v : v;
}

} // namespace

// Trims blanks, then walks the grammar by hand: an optional sign, then digits with an optional
// point (".5" and "5." pass, "." does not), then an optional exponent that needs at least one
// digit. Only text that passes reaches std::from_chars, which must then consume it to the end.
std::optional<double> parseStrictNumber(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlankByte(text[begin]))
        ++begin;
    while (end > begin && isBlankByte(text[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;
    std::size_t p = begin;
    if (text[p] == '+' || text[p] == '-')
        ++p;
    // std::from_chars takes a "-" but no "+".
    const std::size_t numberStart = text[begin] == '+' ? begin + 1 : begin;
    std::size_t digits = 0;
    while (p < end && isDigit(text[p]))
        ++p, ++digits;
    if (p < end && text[p] == '.') {
        ++p;
        while (p < end && isDigit(text[p]))
            ++p, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (p < end && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        if (p < end && (text[p] == '+' || text[p] == '-'))
            ++p;
        const std::size_t exponent = p;
        while (p < end && isDigit(text[p]))
            ++p;
        if (p == exponent)
            return std::nullopt;
    }
    if (p != end)
        return std::nullopt;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + numberStart, text.data() + end, v);
    if (ec == std::errc::result_out_of_range) {
        // Overflow is refused below; an underflow reads as Qt reads it.
        bool ok = false;
        v = QByteArray::fromRawData(text.data() + begin, static_cast<qsizetype>(end - begin)).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else if (ec != std::errc() || ptr != text.data() + end) {
        return std::nullopt;
    }
    // An overflowing text is refused either by Qt's reader or here, so "1e999" gives nothing, and
    // no infinite value is ever returned.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

bool countsAsBlank(QChar c)
{
    const char16_t u = c.unicode();
    // ASCII controls, the space and DEL count; other characters go by Qt's Unicode categories.
    if (u < 0x80)
        return u <= 0x20 || u == 0x7F;
    return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

QString visibleText(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && countsAsBlank(c))
            shown += QStringLiteral("<U+%1>").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

QStringView withoutBlanksAround(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && countsAsBlank(text[begin]))
        ++begin;
    while (end > begin && countsAsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

std::optional<double> parseStrictNumber(const QString& text)
{
    // Blanks aside, signs, digits, points and exponents are all ASCII: a
    // text with any other character is no number.
    const QStringView value = withoutBlanksAround(text);
    // Up to 128 characters are narrowed into a stack buffer, so a common short value costs no
    // allocation.
    constexpr qsizetype Local = 128;
    if (value.size() <= Local) {
        char chars[Local];
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char16_t c = value[i].unicode();
            // Blanks were trimmed already, so any non-ASCII character left is inside the value and
            // refuses it.
            if (c >= 0x80)
                return std::nullopt;
            chars[i] = static_cast<char>(c);
        }
        return parseStrictNumber(std::string_view(chars, static_cast<std::size_t>(value.size())));
    }
    for (const QChar c : value)
        if (c.unicode() >= 0x80)
            return std::nullopt;
    const QByteArray latin1 = value.toLatin1();
    return parseStrictNumber(std::string_view(latin1.constData(), static_cast<std::size_t>(latin1.size())));
}

QString formatRoundTrip(double v)
{
    // Tries 15, 16 and 17 significant digits and keeps the first that strtod reads back as v; 0.1
    // stops at 15 as "0.1". Seventeen digits are returned unchecked, and that is where NaN ends,
    // since it never compares equal.
    for (int precision = 15; precision <= 17; ++precision) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v || precision == 17)
            return QString::fromLatin1(buf);
    }
    return QString();
}

// ---------------------------------------------------------------------------
// DataCell

struct DataCell::TextBlock {
    QString text;
    // The strict parser's value of text, cached when the cell is set; meaningful only when numeric
    // is true.
    double number = 0;
    bool numeric = false;
};

struct DataCell::DecimalBlock {
    double value = 0;
    // The count of digits after the point; together with value it regenerates the exact text
    // through fixedText().
    int decimals = 0;
};

namespace {

// Layout of a short plain decimal in the cell: bit 49 the sign, bits 44..48
// the count of decimals, bits 0..43 the digits as an integer.
constexpr int InlineSignShift = 49;
// The sign and decimals bits overlap the two tag bits at 48 and 49, so InlineBit (bit 50) must be
// tested before tag() means anything.
constexpr int InlineDecimalsShift = 44;
constexpr std::uint64_t InlineMantissaMask = (1ULL << 44) - 1;
// 13 digits stay below 2^44.
constexpr int InlineMaxDigits = 13;
// At most 22 decimals, so the count fits in five bits and 10^decimals is an exact entry of kPow10.
constexpr int InlineMaxDecimals = 22;

// The fixed-point text of `v` with `decimals` decimals.
std::string_view fixedText(double v, int decimals, char (&buffer)[400])
{
    // Returns an empty view when to_chars fails, and no caller's non-empty text equals that. 400
    // bytes hold a finite double's up to 309 integer digits with sign, point and up to 89
    // decimals.
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return {};
    return std::string_view(buffer, static_cast<std::size_t>(res.ptr - buffer));
}

} // namespace

// Copies the bits, then gives the copy its own block when the source owns one, so each block keeps
// a single owner; inline and number cells need only the bits.
DataCell::DataCell(const DataCell& other) : m_bits(other.m_bits)
{
    if (!other.holdsPointer())
        return;
    if (other.tag() == TagText)
        setPointer(TagText, new TextBlock(*other.textBlock()));
    else
        setPointer(TagDecimal, new DecimalBlock(*other.decimalBlock()));
}

DataCell& DataCell::operator=(const DataCell& other)
{
    if (this != &other) {
        // Builds the copy first, so if allocating its block throws, this cell keeps its old
        // content.
        DataCell copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void DataCell::releaseBlock() noexcept
{
    if (tag() == TagText)
        delete textBlock();
    else
        delete decimalBlock();
    // Leaves the cell empty, so a later release() has nothing to delete twice.
    m_bits = EmptyBits;
}

const DataCell::TextBlock* DataCell::textBlock() const
{
    // The low 48 bits are the address stored by setPointer().
    return reinterpret_cast<const TextBlock*>(static_cast<std::uintptr_t>(m_bits & PointerMask));
}

const DataCell::DecimalBlock* DataCell::decimalBlock() const
{
    return reinterpret_cast<const DecimalBlock*>(static_cast<std::uintptr_t>(m_bits & PointerMask));
}

void DataCell::setPointer(Tag t, const void* block)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    // User-space addresses of the platforms this program runs on have 48 bits.
    if (address > PointerMask)
        qFatal("DataCell: a heap address beyond 48 bits");
    // The box bits, the tag in bits 48..49 and the address below them. A block from new never has
    // address 0, which keeps it apart from EmptyTextBits.
    m_bits = BoxBits | (std::uint64_t(t) << TagShift) | address;
}

DataCell DataCell::fromNumber(double v)
{
    DataCell c;
    // Every NaN is kept as the positive quiet NaN, outside the text forms.
    c.m_bits = std::isnan(v) ? std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN())
                             : std::bit_cast<std::uint64_t>(v);
    return c;
}

bool DataCell::readShortDecimal(std::string_view text, DataCell& cell)
{
    // plainDecimal() and the inline form's limits in one pass: "-" only
    // when negative, no needless leading zero, a point only with digits
    // after it, at most InlineMaxDigits digits from the first non-zero one.
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // The digits as one integer; leading zeros add nothing to it, and a
    // text of more digits than it holds is refused below before its value
    // counts.
    std::uint64_t mantissa = 0;
    // Casting to unsigned makes a character below '0' wrap to a large value, so one test against 9
    // stops at any non-digit. Each call carries on the same mantissa, so integer and fraction
    // digits form one integer, and it returns how many digits it read.
    const auto digits = [&p, end, &mantissa] {
        const char* const first = p;
        for (; p < end; ++p) {
            const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
            if (digit > 9)
                break;
            mantissa = mantissa * 10 + digit;
        }
        return p - first;
    };
    const char* const integer = p;
    const std::ptrdiff_t integerDigits = digits();
    if (integerDigits == 0 || (integerDigits > 1 && *integer == '0'))
        return false;
    // Read below only when decimals is above 0, that is, when a point and its digits exist.
    const char* const fraction = p + 1;
    std::ptrdiff_t decimals = 0;
    if (p < end && *p == '.') {
        ++p;
        decimals = digits();
        if (decimals == 0 || decimals > InlineMaxDecimals)
            return false;
    }
    if (p != end)
        return false;
    // Below 1 ("0.0031") the zeros up to the first other digit are no
    // significant digits.
    std::ptrdiff_t leadingZeros = 0;
    // For "0.0031", the integer 0 and the fraction's "00" make leadingZeros 3, leaving 1 + 4 - 3 =
    // 2 significant digits; "0.000" leaves 0.
    if (*integer == '0') {
        leadingZeros = 1;
        while (leadingZeros - 1 < decimals && fraction[leadingZeros - 1] == '0')
            ++leadingZeros;
    }
    // Thirteen digits keep the mantissa below 10^13, within the 44 bits of InlineMantissaMask. A
    // longer text may have wrapped the mantissa, but it is refused here before that value is used.
    if (integerDigits + decimals - leadingZeros > InlineMaxDigits)
        return false;
    // The cell changes only now, after every check, which is what leaves it untouched in the false
    // case.
    cell.release();
    // "-12.50" becomes sign 1, decimals 2 and mantissa 1250.
    cell.m_bits = BoxBits | InlineBit | (std::uint64_t(negative) << InlineSignShift)
                  | (std::uint64_t(decimals) << InlineDecimalsShift) | mantissa;
    return true;
}

DataCell DataCell::fromLatin1Text(std::string_view text)
{
    DataCell c;
    // A common short decimal is stored without any allocation.
    if (readShortDecimal(text, c))
        return c;
    if (text.empty()) {
        // The empty text is tagged as text with a null address and owns nothing; isMissing()
        // treats it like a never-set cell.
        c.m_bits = EmptyTextBits;
        return c;
    }
    for (const char ch : text) {
        // A byte beyond ASCII makes the cell a text kept as Latin-1 with numeric false; no number
        // is parsed from it.
        if (static_cast<unsigned char>(ch) >= 0x80) {
            c.setPointer(TagText, new TextBlock{QString::fromLatin1(text.data(), qsizetype(text.size())), 0, false});
            return c;
        }
    }
    if (const std::optional<PlainDecimal> d = plainDecimal(text)) {
        if (d->significant <= InlineMaxDigits && d->decimals <= InlineMaxDecimals) {
            c.m_bits = BoxBits | InlineBit | (std::uint64_t(d->negative) << InlineSignShift)
                       | (std::uint64_t(d->decimals) << InlineDecimalsShift) | d->mantissa;
            return c;
        }
        // A longer decimal: kept as its value when the value's fixed-point
        // form gives the text back.
        if (const std::optional<double> v = parseStrictNumber(text)) {
            char buffer[400];
            if (fixedText(*v, d->decimals, buffer) == text) {
                c.setPointer(TagDecimal, new DecimalBlock{*v, d->decimals});
                return c;
            }
        }
    }
    // Anything else keeps its characters, with the parsed value cached when the strict rule
    // accepts it: "1e5" holds 100000, "+3" holds 3, a word holds none.
    const std::optional<double> v = parseStrictNumber(text);
    c.setPointer(TagText, new TextBlock{QString::fromLatin1(text.data(), qsizetype(text.size())), v.value_or(0.0),
                                        v.has_value()});
    return c;
}

DataCell DataCell::fromText(const QString& text)
{
    constexpr qsizetype Local = 64;
    // Short all-ASCII text is narrowed on the stack and shares the Latin-1 path, so it can take an
    // inline or decimal form; the loop stops at the first non-ASCII character.
    if (text.size() <= Local) {
        char chars[Local];
        bool ascii = true;
        for (qsizetype i = 0; i < text.size() && ascii; ++i) {
            const char16_t ch = text[i].unicode();
            ascii = ch < 0x80;
            chars[i] = static_cast<char>(ch);
        }
        if (ascii)
            return fromLatin1Text(std::string_view(chars, static_cast<std::size_t>(text.size())));
    }
    // Longer or non-ASCII text always becomes a text block, with the value cached if the strict
    // parser accepts it.
    DataCell c;
    const std::optional<double> v = parseStrictNumber(text);
    c.setPointer(TagText, new TextBlock{text, v.value_or(0.0), v.has_value()});
    return c;
}

QString DataCell::text() const
{
    // Rebuilds the characters from the digits and the decimals. For mantissa 31 and 4 decimals:
    // digits "31", width 5, the point after position 1 and zeros before the digits, giving
    // "0.0031". With 0 decimals no point is written.
    if (isInline()) {
        const bool negative = (m_bits >> InlineSignShift) & 1;
        const int decimals = static_cast<int>((m_bits >> InlineDecimalsShift) & 31);
        char digits[24];
        const auto res = std::to_chars(digits, digits + sizeof digits, m_bits & InlineMantissaMask);
        const int count = static_cast<int>(res.ptr - digits);
        // The digits padded with zeros to one more than the decimals: the
        // integer part is at least "0".
        const int width = std::max(count, decimals + 1);
        char out[40];
        int n = 0;
        if (negative)
            out[n++] = '-';
        for (int k = 0; k < width; ++k) {
            if (k == width - decimals)
                out[n++] = '.';
            const int from = k - (width - count);
            out[n++] = from < 0 ? '0' : digits[from];
        }
        return QString::fromLatin1(out, n);
    }
    // A number cell, the never-set cell and the empty text all have no text.
    if (!holdsPointer())
        return QString();
    if (tag() == TagText)
        return textBlock()->text;
    // A decimal block was stored only after this same call reproduced the text, so it gives that
    // text back again.
    char buffer[400];
    const std::string_view t = fixedText(decimalBlock()->value, decimalBlock()->decimals, buffer);
    return QString::fromLatin1(t.data(), qsizetype(t.size()));
}

double DataCell::number() const
{
    return isNumber() ? std::bit_cast<double>(m_bits) : 0.0;
}

std::optional<double> DataCell::toNumber() const
{
    if (isNumber())
        return std::bit_cast<double>(m_bits);
    // An inline "-12.50" gives -(1250 / 100) = -12.5.
    if (isInline())
        return shortDecimalValue((m_bits >> InlineSignShift) & 1, m_bits & InlineMantissaMask,
                                 static_cast<int>((m_bits >> InlineDecimalsShift) & 31));
    if (!holdsPointer())
        return std::nullopt;
    if (tag() == TagDecimal)
        return decimalBlock()->value;
    const TextBlock* t = textBlock();
    if (t->numeric)
        return t->number;
    return std::nullopt;
}

QString DataCell::toDisplayString() const
{
    if (isNumber())
        return formatRoundTrip(number());
    return text();
}

QChar DataCell::firstCharacter() const
{
    if (isMissing())
        return QChar();
    if (isInline()) {
        if ((m_bits >> InlineSignShift) & 1)
            return QLatin1Char('-');
        const int decimals = static_cast<int>((m_bits >> InlineDecimalsShift) & 31);
        const std::uint64_t mantissa = m_bits & InlineMantissaMask;
        // Below 1 the text begins "0.". Compared as doubles, both exact:
        // 10^20 and more are beyond the integers of 64 bits.
        if (static_cast<double>(mantissa) < kPow10[static_cast<std::size_t>(decimals)])
            return QLatin1Char('0');
        std::uint64_t lead = mantissa;
        while (lead >= 10)
            lead /= 10;
        return QLatin1Char(static_cast<char>('0' + lead));
    }
    // Text blocks give their first character without a copy; number and decimal cells fall back to
    // the display string.
    if (holdsPointer() && tag() == TagText) {
        const QString& t = textBlock()->text;
        return t.isEmpty() ? QChar() : t.front();
    }
    const QString t = toDisplayString();
    return t.isEmpty() ? QChar() : t.front();
}

bool DataCell::operator==(const DataCell& o) const
{
    // A number cell equals only another number cell of equal value, so NaN differs from itself and
    // 0 equals -0. A number never equals a text, so the number 5 and the text "5" differ.
    if (isNumber() || o.isNumber())
        return isNumber() && o.isNumber() && number() == o.number();
    if (m_bits == o.m_bits)
        return true;
    // The same text always takes the same form, so cells of different
    // forms differ.
    if (!holdsPointer() || !o.holdsPointer() || tag() != o.tag())
        return false;
    if (tag() == TagText)
        return textBlock()->text == o.textBlock()->text;
    // Decimal blocks compare their decimals and the exact bits of their values.
    return decimalBlock()->decimals == o.decimalBlock()->decimals
           && std::bit_cast<std::uint64_t>(decimalBlock()->value)
                  == std::bit_cast<std::uint64_t>(o.decimalBlock()->value);
}

// ---------------------------------------------------------------------------
// DataMatrix

DataMatrix::DataMatrix(int upperRow)
{
    resize(upperRow);
}

void DataMatrix::resize(int upperRow)
{
    // A negative size is taken as 0.
    if (upperRow < 0)
        upperRow = 0;
    // Only a shrink touches storage; growing just raises m_upperRow, and the new rows stay
    // unallocated and so read as empty.
    if (static_cast<std::size_t>(upperRow) < m_rows.size()) {
        m_rows.resize(static_cast<std::size_t>(upperRow));
        // Capacity is given back once less than half of it is in use.
        if (m_rows.size() < m_rows.capacity() / 2)
            m_rows.shrink_to_fit();
    }
    m_upperRow = upperRow;
}

void DataMatrix::clear()
{
    // Swapping with a new vector frees the rows' memory at once; m_upperRow stays, so every cell
    // reads as empty.
    std::vector<Row>().swap(m_rows);
}

void DataMatrix::emptyRows(int first, int last)
{
    // Rows beyond the stored ones are already empty and are skipped; first > last does nothing.
    first = std::max(first, 1);
    last = std::min(last, static_cast<int>(m_rows.size()));
    for (int r = first; r <= last; ++r)
        m_rows[static_cast<std::size_t>(r - 1)] = Row();
}

void DataMatrix::takeRows(std::vector<Row>&& rows)
{
    // When this matrix stores more rows than it is given, its extra rows are moved onto the end:
    // with 10 stored and 4 given, rows 5..10 keep their cells.
    if (m_rows.size() > rows.size())
        rows.insert(rows.end(), std::make_move_iterator(m_rows.begin() + static_cast<std::ptrdiff_t>(rows.size())),
                    std::make_move_iterator(m_rows.end()));
    m_rows = std::move(rows);
    // upperRow never shrinks here; it only grows when the rows outnumber it.
    m_upperRow = std::max(m_upperRow, static_cast<int>(m_rows.size()));
}

const DataCell DataMatrix::EmptyCell;

void DataMatrix::outOfRange()
{
    throw std::out_of_range("DataMatrix: subscript out of range");
}

DataCell& DataMatrix::cell(int column, int row)
{
    // Unlike the const overload, this refuses row 0 and column 0, since they cannot be written.
    if (column <= 0 || column >= Columns || row <= 0 || row > m_upperRow)
        outOfRange();
    // The first write beyond the stored rows allocates every row up to m_upperRow at once: a write
    // to row 3 of a 20-row matrix allocates 20 rows, and later writes in range never reallocate.
    if (static_cast<std::size_t>(row) > m_rows.size())
        m_rows.resize(static_cast<std::size_t>(m_upperRow));
    return m_rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

bool DataMatrix::operator==(const DataMatrix& o) const
{
    if (m_upperRow != o.m_upperRow)
        return false;
    // Unstored rows compare as empty, so a matrix with allocated but empty rows equals one that
    // never allocated them.
    static const Row empty;
    const std::size_t rows = std::max(m_rows.size(), o.m_rows.size());
    for (std::size_t r = 0; r < rows; ++r) {
        const Row& a = r < m_rows.size() ? m_rows[r] : empty;
        const Row& b = r < o.m_rows.size() ? o.m_rows[r] : empty;
        if (!(a == b))
            return false;
    }
    return true;
}
