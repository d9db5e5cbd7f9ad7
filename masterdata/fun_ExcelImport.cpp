/*
 * Writes the data rows of a worksheet into one period table in two passes over the same rows. The
 * first pass only collects problem lines, and a single line is enough to refuse the whole sheet.
 * The second converts the cells again through the same StoredText and StoredValue, so it binds
 * only values that the first pass found valid. Targets ties both passes to the schema by giving
 * each written column its kind and length limit. Database errors travel as EDatabaseError to the
 * one catch in ImportWorksheet, which turns them into a Failed result.
 */
#include "fun_ExcelImport.h"

#include "Worksheet.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

enum class TKind { Text, Integer, Float };

// What the schema says of one target column.
struct TTarget
{
    // Less one, this is also the index in layout.columns, because layout and sheet columns
    // correspond by position.
    int sheetColumn = 0; // 1-based
    QString name;
    TKind kind = TKind::Text;
    int length = -1; // characters a text column holds; -1: no limit
};

// Matches names without regard to letter case and takes over the schema's spelling. Columns
// without a target are left out, so an index here can be lower than the one in layout.columns;
// sheetColumn keeps the way back.
std::vector<TTarget> Targets(const TImportLayout &layout)
{
    const TTableDef *def = FindPeriodTableDef(layout.suffix);
    if (!def)
        throw EDatabaseError(QStringLiteral("no period table \"%1\"").arg(layout.suffix));
    std::vector<TTarget> targets;
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        const TImportColumn &c = layout.columns[i];
        if (c.column.isEmpty())
            continue;
        const auto col = std::find_if(def->columns.begin(), def->columns.end(), [&](const TColumnDef &d) {
            return d.name.compare(c.column, Qt::CaseInsensitive) == 0;
        });
        if (col == def->columns.end())
            throw EDatabaseError(
                QStringLiteral("%1 has no column \"%2\"").arg(layout.suffix, c.column));
        TTarget t;
        t.sheetColumn = int(i) + 1;
        t.name = col->name;
        // A type that matches none of these branches stays Text without a length limit.
        if (col->type == u"int") {
            t.kind = TKind::Integer;
        } else if (col->type == u"float") {
            t.kind = TKind::Float;
        } else if (col->type.startsWith(QLatin1String("varchar("))) {
            // mid(8) drops "varchar(" and chopped(1) the closing bracket: "varchar(20)" gives 20.
            t.length = col->type.mid(8).chopped(1).toInt();
        }
        targets.push_back(t);
    }
    return targets;
}

// The text a column stores for a cell: trimmed where the layout says so,
// the layout's value for an empty cell.
QString StoredText(const TImportColumn &c, const QString &cell)
{
    // A null whenEmpty means there is no substitute. The cell is tested trimmed even where the
    // column stores untrimmed text, so blanks alone count as empty.
    if (!c.whenEmpty.isNull() && cell.trimmed().isEmpty())
        return c.whenEmpty;
    return c.trimmed ? cell.trimmed() : cell;
}

// The value bound for a cell; invalid when it does not fit the column.
QVariant StoredValue(const TTarget &t, const QString &text)
{
    if (t.kind == TKind::Text) {
        if (t.length >= 0 && text.size() > t.length)
            return QVariant();
        // An empty cell is the empty text: a null one would bind as NULL.
        return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
    }
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok)
        return QVariant();
    if (t.kind == TKind::Float)
        return d;
    // Whole numbers may be written with a fraction of zero: "12.0" becomes 12, while "12.5"
    // differs from its integer part 12 and is invalid.
    if (d != qint64(d))
        return QVariant();
    return qint64(d);
}

// The row's problems with its values: a number column that holds no number,
// a text longer than its column.
void CheckValues(const TImportLayout &layout, const std::vector<TTarget> &targets,
                 const TImportRow &row, QStringList &problems)
{
    // Runs the conversion of the write pass and asks only whether it succeeded; the branches below
    // work out the reason from the column's kind.
    for (const TTarget &t : targets) {
        const TImportColumn &c = layout.columns[size_t(t.sheetColumn - 1)];
        const QString text = StoredText(c, row.Cell(t.sheetColumn));
        if (StoredValue(t, text).isValid())
            continue;
        const QString line = QStringLiteral("第%1行%2").arg(row.number).arg(c.header);
        // Tested first, so an empty number cell is reported as missing and not as a wrong number.
        // A text column gets here only by its length, since an empty text is valid.
        if (t.kind != TKind::Text && text.trimmed().isEmpty())
            problems << line + QStringLiteral("不能为空");
        else if (t.kind == TKind::Text)
            problems << line + QStringLiteral("超过%1个字符").arg(t.length);
        else if (t.kind == TKind::Integer)
            problems << line + QStringLiteral("应为整数：") + QuotedCell(text);
        else
            problems << line + QStringLiteral("应为数字：") + QuotedCell(text);
    }
}

// "AB" for column 28.
QString ColumnName(int column)
{
    QString name;
    // There is no digit for zero, so one is taken off before each division. For 28, 27 % 26 = 1
    // gives "B" and 27 / 26 = 1 then gives "A". For 26, 25 gives "Z" and 25 / 26 = 0 ends the
    // loop.
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

// Formulas of the layout's columns saved without their results: nothing to
// import until a spreadsheet program has computed them.
void CheckComputed(const TWorksheet &sheet, const TImportLayout &layout, int number,
                   QStringList &problems)
{
    // Columns without a target are looked at too, because checks and hooks may read their cells.
    for (size_t c = 0; c < layout.columns.size(); ++c)
        if (sheet.IsUncomputed(number, int(c) + 1))
            problems << QStringLiteral("第%1行%2（单元格%3）是没有计算结果的公式，请先用电子表格程序打开并保存该文件")
                            .arg(number)
                            .arg(layout.columns[c].header, ColumnName(int(c) + 1) + QString::number(number));
}

TImportRow RowAt(const TWorksheet &sheet, const TImportLayout &layout, int number)
{
    TImportRow row;
    row.number = number;
    row.cells.reserve(qsizetype(layout.columns.size()));
    for (size_t c = 0; c < layout.columns.size(); ++c)
        row.cells << sheet.Cell(number, int(c) + 1);
    return row;
}

// The separator keeps keys of several parts apart: ("1", "23") and ("12", "3") would otherwise
// both read "123". Values read from the table and values about to be bound both pass through here,
// so they compare as text.
QString KeyOf(const QVariantList &values)
{
    QStringList parts;
    for (const QVariant &v : values)
        parts << v.toString();
    return parts.join(QChar(0x1f));
}

void Exec(QSqlQuery &q)
{
    if (!q.exec())
        ThrowDatabaseError(q.lastError().text());
}

void Prepare(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql))
        ThrowDatabaseError(q.lastError().text());
}

} // namespace

QString QuotedCell(const QString &text)
{
    return text.size() > 100 ? text.left(100) + QStringLiteral("……") : text;
}

// A header and three filled rows give last = 4 and a result of 3. The cell is not trimmed, so one
// holding only blanks still counts as filled.
int ImportDataRows(const TWorksheet &sheet)
{
    int last = 0;
    while (!sheet.Cell(last + 1, 1).isEmpty())
        ++last;
    return last > 0 ? last - 1 : 0;
}

TImportResult ImportWorksheet(const TWorksheet &sheet, const TImportLayout &layout,
                              TImportMode mode, const TImportProgress &progress)
{
    TImportResult result;
    // Returns a copy of the shared result, so a refusal keeps the row count found so far.
    auto refuse = [&](const QString &text, const QString &title) {
        result.status = TImportResult::TStatus::Refused;
        result.text = text;
        result.title = title;
        return result;
    };

    // The sheet is taken as long as one header cell is right.
    bool headerMatches = false;
    // A caption counts only in its own column; the right text in another position does not match.
    for (size_t c = 0; c < layout.columns.size() && !headerMatches; ++c)
        headerMatches = sheet.Cell(1, int(c) + 1).trimmed() == layout.columns[c].header;
    if (!headerMatches)
        return refuse(QStringLiteral("Excel数据格式错误！"), QStringLiteral("提示窗口"));

    result.rows = ImportDataRows(sheet);
    if (result.rows == 0)
        return result;

    try {
        // Inside the try, so that a database error thrown by prepare also ends as a Failed result.
        if (layout.prepare)
            if (const QString refusal = layout.prepare(); !refusal.isEmpty())
                return refuse(refusal, QStringLiteral("提示"));

        const std::vector<TTarget> targets = Targets(layout);
        QStringList problems;
        // Data rows are sheet rows 2 to rows + 1: three of them are rows 2, 3 and 4.
        for (int n = 2; n <= result.rows + 1; ++n) {
            const TImportRow row = RowAt(sheet, layout, n);
            CheckComputed(sheet, layout, n, problems);
            if (layout.check)
                layout.check(row, problems);
            CheckValues(layout, targets, row, problems);
            // Tested after a whole row, so the list can pass the limit: 19 lines and a row adding
            // 3 give 22 lines before the two marks. Exactly 20 lines do not stop the loop.
            if (problems.size() > kImportMaxProblems) {
                problems << QStringLiteral("……") << QStringLiteral("……");
                break;
            }
        }
        if (!problems.isEmpty())
            return refuse(layout.heading + QStringLiteral("\n\n") + problems.join(u'\n'),
                          QStringLiteral("信息"));

        const QString table = CurTable(layout.suffix);
        QStringList columns;
        QStringList marks;
        for (const TTarget &t : targets) {
            columns << t.name;
            marks << QStringLiteral("?");
        }
        QStringList keyColumns;
        QStringList keyTests;
        // The key is taken from targets, so the first keyColumns columns of the layout must all
        // have a target column; otherwise the key would move on to later columns.
        for (int k = 0; k < layout.keyColumns; ++k) {
            keyColumns << targets[size_t(k)].name;
            keyTests << targets[size_t(k)].name + QStringLiteral(" = ?");
        }

        // Prepared before the transaction opens, so they are freed after it
        // ended: a failed statement leaves a server transaction that frees
        // nothing. A connection the server dropped is opened again first.
        ReopenLostConnection();
        QSqlQuery insert(DM.g_conn);
        Prepare(insert, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(u','), marks.join(u',')));
        QSqlQuery remove(DM.g_conn);
        Prepare(remove,
                QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, keyTests.join(QLatin1String(" AND "))));

        TTransaction transaction;
        // The keys of the table are read once: one statement instead of one
        // per row, and rows of the sheet that repeat a key see the ones
        // written before them.
        QSet<QString> existing;
        {
            QSqlQuery q(DM.g_conn);
            q.setForwardOnly(true);
            Prepare(q, QStringLiteral("SELECT %1 FROM %2").arg(keyColumns.join(u','), table));
            Exec(q);
            while (q.next()) {
                QVariantList key;
                for (int k = 0; k < layout.keyColumns; ++k)
                    key << q.value(k);
                existing.insert(KeyOf(key));
            }
        }
        for (int n = 2; n <= result.rows + 1; ++n) {
            const TImportRow row = RowAt(sheet, layout, n);
            QVariantList values;
            values.reserve(qsizetype(targets.size()));
            for (const TTarget &t : targets)
                values << StoredValue(
                    t, StoredText(layout.columns[size_t(t.sheetColumn - 1)], row.Cell(t.sheetColumn)));
            const QString key = KeyOf(values.mid(0, layout.keyColumns));
            // A key repeated within the sheet arrives here as well. If the table lacks it,
            // Overwrite counts one inserted and one replaced and the last row stays; Skip keeps
            // the first.
            if (existing.contains(key)) {
                if (mode == TImportMode::Skip) {
                    ++result.skipped;
                    continue;
                }
                if (layout.beforeReplace)
                    layout.beforeReplace(row);
                for (int k = 0; k < layout.keyColumns; ++k)
                    remove.bindValue(k, values.at(k));
                Exec(remove);
                ++result.replaced;
            } else {
                ++result.inserted;
            }
            for (qsizetype i = 0; i < values.size(); ++i)
                insert.bindValue(int(i), values.at(i));
            Exec(insert);
            existing.insert(key);
            if (layout.afterInsert)
                layout.afterInsert(row);
            // n is the sheet row, so n = 500 reports 499 rows done.
            if (progress && (n % 500 == 0 || n == result.rows + 1))
                progress(n - 1, result.rows);
        }
        // Reached only when no statement and no hook has thrown.
        transaction.Commit();
    } catch (const EDatabaseError &e) {
        result.status = TImportResult::TStatus::Failed;
        result.text = e.Text();
        result.title = QStringLiteral("错误");
        // The rows counted so far are not kept, so their counts must not be reported; rows still
        // tells the size of the sheet.
        result.inserted = result.replaced = result.skipped = 0;
    }
    return result;
}
