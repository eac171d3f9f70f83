// The user manual's table of the dataset file's option lines against the
// program's own option table: every key KVE reads is in the manual, with
// the values of its form and its default, and the manual names no key that
// KVE does not read.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include "core/dataset_file.hpp"

using namespace DatasetFile;

namespace {

struct ManualRow {
    QString what;
    QString values;
    QString defaultCell;
};

// The rows of the manual's table "option-keys" by key: the text of the
// first cell's <code>, the other cells as written.
QMap<QString, ManualRow> manualRows(QStringList& repeated)
{
    QFile manual(QStringLiteral(KVE_SOURCE_DIR "/docs/KVE.html"));
    EXPECT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(manual.readAll());
    const qsizetype start = html.indexOf(QLatin1String("<table id=\"option-keys\">"));
    EXPECT_GE(start, 0) << "the manual has no table id=\"option-keys\"";
    const qsizetype end = html.indexOf(QLatin1String("</table>"), start);
    const QString table = start < 0 ? QString() : html.mid(start, end - start);

    static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<td>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression key(QStringLiteral("^<code>([^<]+)</code>$"));
    QMap<QString, ManualRow> rows;
    for (const QRegularExpressionMatch& r : row.globalMatch(table)) {
        QStringList cells;
        for (const QRegularExpressionMatch& c : cell.globalMatch(r.captured(1)))
            cells << c.captured(1).trimmed();
        if (cells.isEmpty())
            continue;   // the header row
        EXPECT_EQ(cells.size(), 4) << r.captured(0).toStdString();
        const QRegularExpressionMatch k = key.match(cells.value(0));
        EXPECT_TRUE(k.hasMatch()) << "a key cell is one <code>: " << cells.value(0).toStdString();
        if (rows.contains(k.captured(1)))
            repeated << k.captured(1);
        rows.insert(k.captured(1), {cells.value(1), cells.value(2), cells.value(3)});
    }
    return rows;
}

// The values cell that each form shows; a text box's says what it takes.
QString valuesOfForm(OptionForm form)
{
    switch (form) {
    case OptionForm::CheckState: return QStringLiteral("<code>0</code> or <code>1</code>");
    case OptionForm::Flag: return QStringLiteral("<code>True</code> or <code>False</code>");
    case OptionForm::Format: return QStringLiteral("format");
    case OptionForm::Size: return QStringLiteral("number");
    case OptionForm::Text: break;
    }
    return QString();
}

} // namespace

TEST(ManualOptionTable, EveryKeyTheProgramReadsWithItsValuesAndDefault)
{
    QStringList repeated;
    QMap<QString, ManualRow> rows = manualRows(repeated);
    EXPECT_TRUE(repeated.isEmpty()) << "keys in the table twice: " << repeated.join(QLatin1String(", ")).toStdString();

    const DatasetOptions defaults = defaultOptions();
    for (const OptionKey& k : optionKeys()) {
        const QString key = QLatin1String(k.key);
        if (!rows.contains(key)) {
            ADD_FAILURE() << "the manual's option table lacks " << k.key;
            continue;
        }
        const ManualRow row = rows.take(key);
        EXPECT_FALSE(row.what.isEmpty()) << k.key;
        if (const QString values = valuesOfForm(k.form); !values.isEmpty())
            EXPECT_EQ(row.values.toStdString(), values.toStdString()) << k.key;
        else
            EXPECT_FALSE(row.values.isEmpty()) << k.key;
        // The default as the file writes it, without the blank before a
        // number; an empty text is "empty".
        const QString written =
            formatOptionValue(k.form, defaults[static_cast<std::size_t>(indexOf(k.option))]).trimmed();
        const QString shown = written.isEmpty() ? QStringLiteral("empty")
                                                : QStringLiteral("<code>") + written + QStringLiteral("</code>");
        EXPECT_EQ(row.defaultCell.toStdString(), shown.toStdString()) << k.key;
    }
    EXPECT_TRUE(rows.isEmpty()) << "the manual names keys KVE does not read: "
                                << rows.keys().join(QLatin1String(", ")).toStdString();
}
