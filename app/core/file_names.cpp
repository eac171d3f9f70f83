/*
 * Decodes file-name bytes into a QString, turning each byte that is not part of valid UTF-8 into a
 * mark: a lone low surrogate equal to 0xDC00 plus the byte. fromBytes and fromUrl produce such
 * names, and holdsUnreadableBytes, shown, quoted and whyUnreadable all find the marks through
 * isMarkAt.
 */
#include "core/file_names.hpp"

#include "core/data_matrix.hpp"

namespace FileNames {

namespace {

constexpr char16_t FirstMark = 0xDC80;
constexpr char16_t LastMark = 0xDCFF;

// A mark is a low surrogate that no high surrogate comes before.
bool isMarkAt(const QString& name, qsizetype i)
{
    const char16_t c = name[i].unicode();
    // A low surrogate right after a high surrogate is the second half of a character decoded from
    // valid UTF-8, so it is not a mark.
    return c >= FirstMark && c <= LastMark && (i == 0 || !name[i - 1].isHighSurrogate());
}

// The length of the UTF-8 sequence that the byte `lead` starts; 0 when no
// sequence starts with it.
qsizetype sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // Continuation bytes 0x80..0xBF, the leads 0xC0 and 0xC1, and leads above 0xF4 all fall
    // through to 0, so each of them becomes a mark.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

QString fromBytes(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const qsizetype length = sequenceLength(lead);
        // Overlong forms, surrogates and a sequence cut short are no UTF-8.
        if (length > 0 && i + length <= bytes.size() && bytes.sliced(i, length).isValidUtf8()) {
            name += QString::fromUtf8(bytes.sliced(i, length));
            i += length;
        } else {
            // Only the lead byte is marked, and the walk resumes at the next byte. For the bytes
            // 'a', 0xE9, 'b': 0xE9 asks for three bytes but only two remain, so the result is "a",
            // U+DCE9, "b". Bytes below 0x80 always decode, so marks stay within U+DC80..U+DCFF.
            name += QChar(char16_t(0xDC00 + lead));
            ++i;
        }
    }
    return name;
}

bool holdsUnreadableBytes(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isMarkAt(name, i))
            return true;
    return false;
}

QString shown(const QString& name)
{
    QString text;
    text.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isMarkAt(name, i))
            text += QStringLiteral("\\x%1").arg(uint(name[i].unicode() - 0xDC00), 2, 16, QLatin1Char('0'));
        else
            text += name[i];
    }
    return text;
}

QString quoted(const QString& name)
{
    return QLatin1Char('\'') + visibleText(shown(name)) + QLatin1Char('\'');
}

QString fromUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    const QString readable = url.toLocalFile();
    // A clean decode is returned as is; otherwise the name is rebuilt from the percent-encoded
    // path bytes.
    if (!readable.contains(QChar(QChar::ReplacementCharacter)))
        return readable;
    return fromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString whyUnreadable(const QString& name)
{
    return holdsUnreadableBytes(name)
               ? QStringLiteral("its name is not valid UTF-8 text, so it cannot be read (rename the file).")
               : QString();
}

} // namespace FileNames
