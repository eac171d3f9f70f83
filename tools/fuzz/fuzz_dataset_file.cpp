// Fuzz target: the dataset reader on any bytes, and the save-load-save round
// trip of whatever it accepts. What a load and a save give back:
//   - a saved file is always read again;
//   - from the first save on, every line stays as it is, except the lines
//     of text options: a load splits each line at its separators and takes
//     one '"' or '#' off each end of the value, so such a value loses
//     those ends at each load until it has none. Each such line of a save
//     must be exactly the line of the save before, split that way.
// The first save is compared with the second, the second with the third.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/dataset_file.hpp"
#include "core/dataset_options.hpp"

namespace {

using namespace DatasetFile;

[[noreturn]] void fail(const char* what, const QByteArray& first, const QByteArray& second)
{
    std::fprintf(stderr, "%s\n--- first ---\n%s\n--- second ---\n%s\n", what, first.constData(),
                 second.constData());
    std::abort();
}

const QString Path = QStringLiteral("fuzz.KVE");

// The version line and the option lines.
constexpr int HeadLines = 1 + OptionCount;

// A saved file loaded into a fresh state and saved again.
QByteArray resave(const QByteArray& saved)
{
    const LoadResult read = parseDataset(saved, Path, QStringLiteral("19"), 20);
    if (!read.ok())
        fail("a saved file is refused", saved, read.error.text.toUtf8());
    DatasetState state;
    applyContent(*read.content, state);
    return formatDataset(state);
}

// Compares two consecutive saves: the version line and the option lines
// (which never hold a line break) one by one, the rest of the file byte
// for byte.
void compareSaves(const QByteArray& before, const QByteArray& after)
{
    const auto headEnd = [](const QByteArray& file) {
        qsizetype at = 0;
        for (int i = 0; i < HeadLines; ++i) {
            at = file.indexOf('\n', at);
            if (at < 0)
                fail("a save without its option lines", file, QByteArray());
            ++at;
        }
        return at;
    };
    const qsizetype endBefore = headEnd(before);
    const qsizetype endAfter = headEnd(after);
    if (before.mid(endBefore) != after.mid(endAfter))
        fail("save-load-save changes the row count, the rows or the notes", before, after);

    const QList<QByteArray> linesBefore = before.left(endBefore).split('\n');
    const QList<QByteArray> linesAfter = after.left(endAfter).split('\n');
    for (int i = 0; i < HeadLines; ++i) {
        const QByteArray& b = linesBefore[i];
        const QByteArray& a = linesAfter[i];
        const bool text = i > 0 && optionKeys()[static_cast<std::size_t>(i - 1)].form == OptionForm::Text;
        if (!text) {
            if (a != b)
                fail("save-load-save changes a line other than a text option", b, a);
            continue;
        }
        // The line as a load splits it, written back as the writer does.
        QString key;
        QString value;
        GetCodeValue(QString::fromUtf8(b.chopped(1)), key, value);
        const QByteArray expected = QByteArray(optionKeys()[static_cast<std::size_t>(i - 1)].key) + '='
                                    + value.toUtf8() + "\r";
        if (a != expected)
            fail("save-load-save changes a text option other than by the splitting of its line", b, a);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const LoadResult read = parseDataset(bytes, Path, QStringLiteral("19"), 20);
    if (!read.ok()) {
        if (read.error.text.isEmpty())
            fail("a refusal without a reason", bytes, QByteArray());
        return 0;
    }

    DatasetState state;
    applyContent(*read.content, state);
    const QByteArray first = formatDataset(state);
    const QByteArray second = resave(first);
    compareSaves(first, second);
    const QByteArray third = resave(second);
    compareSaves(second, third);
    return 0;
}
