/*
 * Sheet-level operations on a DataMatrix: formatting and reading cell values, checking rows,
 * building messages, and the paste, copy, swap and compaction edits. Throughout, gridRows counts
 * the sheet's rows including header row 0, so data rows are 1..gridRows-1; when paste adds rows it
 * resizes the matrix to gridRows. Numbers are read through parseStrictNumber and
 * DataCell::toNumber. A row is complete when both its X and Y cells are non-missing, the test
 * shared by compactRows and isIncompleteRow.
 */
#include "core/data_sheet.hpp"

#include <QStringList>

#include <cmath>
#include <deque>

#include "SumtrixLib/Format.hpp"

namespace DataSheet {

QString formatPattern(double value, const QString& pattern)
{
    return QString::fromStdString(SumtrixLib::FormatNumberPattern(value, pattern.toStdString()));
}

QString formatCell(const DataCell& cell, int column, const QString& formatXY, const QString& formatSD)
{
    // A never-set cell shows nothing, and a text that is not a number shows as typed.
    if (cell.isEmpty())
        return QString();
    const std::optional<double> number = cell.toNumber();
    if (!number)
        return cell.text();
    // X and Y use formatXY, their SDs use formatSD, and the number, rank and exclude columns use
    // the fixed pattern "####".
    const QString& format = (column == 1 || column == 3) ? formatXY
                          : (column == 2 || column == 4) ? formatSD
                                                         : QStringLiteral("####");
    return formatPattern(*number, format);
}

double leadingNumber(const QString& text)
{
    // Reads the number at the start of text: "12.5kg" gives 12.5, "2e5x" 200000, "2e" 2, and text
    // without leading digits, such as "." or "abc", gives 0. Only the prefix found here goes to
    // the strict parser, which still refuses overflow, so "1e999" gives 0.
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    const int digitsStart = i;
    // QChar::isDigit also accepts digits of other scripts; only ASCII digits are taken into the
    // number.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
    }
    if (i == digitsStart || (i == digitsStart + 1 && text[digitsStart] == QLatin1Char('.')))
        return 0.0;
    // An exponent counts only when digits follow it.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        const int expDigits = j;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            ++j;
        if (j > expDigits)
            i = j;
    }
    const std::optional<double> v = parseStrictNumber(text.mid(start, i - start));
    return v ? *v : 0.0;
}

long long roundHalfEven(double value)
{
    // std::nearbyint rounds in the current floating-point mode; under the default
    // round-to-nearest, ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    return static_cast<long long>(std::nearbyint(value));
}

bool isIncompleteRow(const DataMatrix& matrix, int row)
{
    // Missing means never set or the empty text; a word in X or Y still counts as present.
    return matrix.isMissing(DataMatrix::ColX, row) || matrix.isMissing(DataMatrix::ColY, row);
}

QString columnHeader(int column, bool swapped)
{
    static const char* const headers[DataMatrix::Columns] = {"#",      "X (Pred)", "SD X",   "Y (Obs)",
                                                             "SD Y",   "Rank X",   "Rank Y", "Exclude"};
    // Swapped labels change only the X and Y headers; the SD and rank headers stay.
    if (swapped && column == DataMatrix::ColX)
        return QStringLiteral("X (Obs)");
    if (swapped && column == DataMatrix::ColY)
        return QStringLiteral("Y (Pred)");
    return column >= 0 && column < DataMatrix::Columns ? QLatin1String(headers[column]) : QString();
}

QString unreadableValue(const DataMatrix& matrix, int row, int column, bool swapped)
{
    const DataCell& cell = matrix.cell(column, row);
    const std::optional<double> value = cell.toNumber();
    // A finite number, whether stored or parsed from text, gives no message.
    if (value && std::isfinite(*value))
        return QString();
    const QString held = cell.toDisplayString();
    const QString where = QStringLiteral("Row %1: %2 ").arg(row).arg(columnHeader(column, swapped));
    // Blankness is judged by QString::trimmed(); any other text is quoted, e.g. "Row 4: Y (Obs) is
    // not a number: abc".
    if (held.trimmed().isEmpty())
        return where + QStringLiteral("is empty.");
    return where + QStringLiteral("is not a number: ") + held;
}

PasteOutcome paste(DataMatrix& matrix, int gridRows, const QString& text, bool singleColumn,
                   bool autoIncrease, int startRow, int startColumn, int maxDataRows)
{
    PasteOutcome out;
    out.gridRows = gridRows;
    // A paste starting at column 5 or beyond is refused outright, with ignored set.
    if (startColumn >= 5) {
        out.ignored = true;
        return out;
    }
    int row = startRow;
    int column = startColumn;
    QString token;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\r'))
            continue;
        // Line feeds, tabs, commas and semicolons all end a token; carriage returns are dropped,
        // so CRLF acts as one line feed.
        const bool separator = ch == QLatin1Char('\n') || ch == QLatin1Char('\t')
                               || ch == QLatin1Char(',') || ch == QLatin1Char(';');
        if (!separator) {
            token += ch;
            continue;
        }
        // A token that is blank or not a strict number writes nothing but still takes its place,
        // so "1,,3" fills the first and third cells.
        if (!token.trimmed().isEmpty()) {
            if (const std::optional<double> v = parseStrictNumber(token)) {
                matrix.setNumber(column, row, *v);
                out.changed.emplace_back(row, column);
            }
        }
        token.clear();
        // In single-column mode every separator moves down. Otherwise a line feed, or a separator
        // at column 7, starts the next row at column 1 rather than at startColumn.
        if (singleColumn) {
            ++row;
        } else if (ch == QLatin1Char('\n') || column == 7) {
            ++row;
            column = 1;
        } else {
            ++column;
        }
        // Once the position passes the last sheet row, autoIncrease decides. Without it the paste
        // stops; with it a row is added unless the sheet already has maxDataRows data rows. The
        // check runs after each separator, so a trailing separator on the last row also triggers
        // it.
        if (row > out.gridRows - 1) {
            if (!autoIncrease) {
                out.stoppedAtEnd = true;
                return out;
            }
            if (out.gridRows - 1 >= maxDataRows) {
                out.hitRowLimit = true;
                return out;
            }
            ++out.gridRows;
            // The matrix keeps its spare row beyond the sheet's last row.
            matrix.resize(out.gridRows);
        }
    }
    return out;
}

QString copyText(const DataMatrix& matrix, int gridRows, int gridCols)
{
    QString out;
    // Rows and columns start at 1; cells are joined with ", " and each row ends with CRLF.
    for (int row = 1; row < gridRows; ++row) {
        QStringList cells;
        for (int column = 1; column < gridCols; ++column) {
            const DataCell& cell = matrix.cell(column, row);
            // The exclude column is copied as it is held, number or text.
            if (column == DataMatrix::ColExclude) {
                cells << cell.toDisplayString();
                continue;
            }
            if (cell.isMissing()) {
                // Missing cells are written as " 0".
                cells << QStringLiteral(" 0");
                continue;
            }
            const std::optional<double> v = cell.toNumber();
            if (!v) {
                // A typed word: handed on as it stands rather than lost.
                cells << cell.text();
                continue;
            }
            const QString digits = formatRoundTrip(*v);
            // Non-negative numbers get a leading space where a minus sign would go, e.g. " 1.5,
            // -2".
            cells << (digits.startsWith(QLatin1Char('-')) ? digits : QLatin1Char(' ') + digits);
        }
        out += cells.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
    }
    return out;
}

void swapXY(DataMatrix& matrix, int gridRows)
{
    // Swaps through a copy of the first cell; the writes go through the non-const cell(), which
    // may allocate the matrix's rows.
    const auto exchange = [&matrix](int a, int b, int row) {
        const DataCell held = matrix.cell(a, row);
        matrix.cell(a, row) = matrix.cell(b, row);
        matrix.cell(b, row) = held;
    };
    for (int row = 1; row < gridRows; ++row) {
        exchange(DataMatrix::ColX, DataMatrix::ColY, row);
        exchange(DataMatrix::ColSDX, DataMatrix::ColSDY, row);
        exchange(DataMatrix::ColRankX, DataMatrix::ColRankY, row);
    }
}

int compactRows(DataMatrix& matrix, int gridRows)
{
    // The removal is defined by a row-by-row walk over rows 1..M (M = last
    // matrix row - 1). At a complete row after a gap it moves that row and
    // every row below it up to the gap start (each moved-from cell becomes
    // the empty text) and goes on after the gap start. Moving the whole tail each time costs O(n^2)
    // for a sheet of alternating rows, so the same moves are replayed here on
    // a list of row numbers: `kept` are the rows above the walk, `gap` the
    // open gap, `rest` the rows from the walk position down (-1: a row of
    // empty text). When the tail is shorter than the gap, the gap rows it
    // does not reach stay where they were, as in the walk.
    const int upper = matrix.upperRow();
    // The walk covers rows 1..upper-1. The sum kept.size() + gap.size() + 1 is the position of
    // rest.front() in the current layout.
    const int lastWalked = upper - 1;
    constexpr int EmptyRow = -1;
    std::vector<int> kept;
    std::vector<int> gap;
    std::deque<int> rest;
    for (int row = 1; row <= upper; ++row)
        rest.push_back(row);
    const auto incomplete = [&matrix](int row) { return row == EmptyRow || isIncompleteRow(matrix, row); };
    while (!rest.empty() && static_cast<int>(kept.size() + gap.size()) + 1 <= lastWalked) {
        const int row = rest.front();
        // A placeholder counts as incomplete, so a vacated row can join a later gap.
        if (incomplete(row)) {
            gap.push_back(row);
            rest.pop_front();
        } else if (gap.empty()) {
            kept.push_back(row);
            rest.pop_front();
        } else {
            const std::size_t shift = gap.size();
            const std::size_t tail = rest.size();
            // Take rows 1 complete, 2 incomplete and 3..5 after it. The tail 3,4,5 moves up one,
            // and one empty-text row fills the bottom: rest becomes 3,4,5,-1 and row 2's cells are
            // dropped.
            if (tail >= shift) {
                rest.insert(rest.end(), shift, EmptyRow);
            } else {
                rest.insert(rest.end(), gap.begin() + static_cast<std::ptrdiff_t>(tail), gap.end());
                rest.insert(rest.end(), tail, EmptyRow);
            }
            gap.clear();
        }
    }
    // order maps each new row to its source row. Every step keeps the total at upper, and each
    // source row appears at most once, so no cell is moved out of matrix twice.
    std::vector<int> order = std::move(kept);
    order.insert(order.end(), gap.begin(), gap.end());
    order.insert(order.end(), rest.begin(), rest.end());

    // A fresh matrix of the same size receives the cells, so moving them out cannot disturb source
    // rows not yet read.
    DataMatrix result(upper);
    for (int target = 1; target <= upper; ++target) {
        const int source = target <= static_cast<int>(order.size()) ? order[static_cast<std::size_t>(target - 1)]
                                                                    : EmptyRow;
        for (int column = 1; column < DataMatrix::Columns; ++column) {
            // Placeholder targets get the empty text in every column, not a never-set cell.
            if (source == EmptyRow)
                result.setText(column, target, QString());
            else
                result.cell(column, target) = std::move(matrix.cell(column, source));
        }
    }
    matrix = std::move(result);
    // Returns the first sheet row still incomplete after compaction, or 0 when rows 1..gridRows-1
    // are all complete.
    for (int r = 1; r < gridRows && r <= upper; ++r)
        if (isIncompleteRow(matrix, r))
            return r;
    return 0;
}

bool isExcludedRow(const DataMatrix& matrix, int row)
{
    const QChar first = matrix.cell(DataMatrix::ColExclude, row).firstCharacter();
    // Most rows have no mark at all.
    if (first.isNull())
        return false;
    const QChar upper = first.toUpper();
    // A display text starting with Y, y or 0 marks a row as excluded: "yes", "Y" and "0" exclude
    // it, while "no" and an empty cell do not.
    return upper == QLatin1Char('Y') || upper == QLatin1Char('0');
}

} // namespace DataSheet
