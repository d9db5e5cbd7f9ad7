/*
 * Finds column widths by table definition and turns a row of a record-set file into words that a
 * user can look up: the bill, its line and the field. The bill text needs a second pass through
 * the file, since only the row number is passed in. Unknown tables and unreadable rows give an
 * empty text or a width of 0 instead of an error.
 */
#include "fun_WideValues.h"

#include "cls_BillKind.h"

namespace {

// Null means that the table holds no bill lines, and then no bill can be named.
const TBillKind *KindOfLineTable(const QString &suffix)
{
    for (const TBillKind *kind : {&InStoreKind(), &OutStoreKind(), &MoveKind(), &ProfitLossKind(),
                                  &OpeningStockKind(), &StocktakingKind()})
        if (kind->lineTable.compare(suffix, Qt::CaseInsensitive) == 0)
            return kind;
    return nullptr;
}

// The bill number and line number of row, read from the start of the file
// with every other value read past.
bool LocateLine(const QString &file, const QString &table, qint64 row, QString &bill, int &line)
{
    const QString billColumn = QStringLiteral("f_djh"), lineColumn = QStringLiteral("f_dnxh");
    RecordSetFile::TRowReader again;
    // Open returns an error text, so an empty one means success.
    if (!again.Open(file).isEmpty())
        return false;
    const int billAt = again.ColumnIndex(billColumn), lineAt = again.ColumnIndex(lineColumn);
    if (billAt < 0 || lineAt < 0)
        return false;
    RecordSetFile::TColumnWidths widths;
    widths.insert(billColumn, PeriodColumnWidth(table.mid(9), billColumn));
    widths.insert(lineColumn, kNumberWidth);
    again.LimitWidths(widths);
    QVariantList values;
    // Rows count from 0, so row 2 takes three reads; values then holds the wanted row.
    for (qint64 i = 0; i <= row; ++i)
        if (again.Next(values) != 1)
            return false;
    bill = values.value(billAt).toString();
    line = values.value(lineAt).toInt();
    return true;
}

} // namespace

RecordSetFile::TColumnWidths ColumnWidths(const TTableDef &def)
{
    RecordSetFile::TColumnWidths widths;
    for (const TColumnDef &c : def.columns)
        widths.insert(c.name.toLower(), ColumnWidth(c));
    return widths;
}

const TTableDef *FindTableDef(const QString &table)
{
    for (const auto *defs : {&BaseTableDefs(), &PrintTableDefs()})
        for (const TTableDef &d : *defs)
            if (d.name.compare(table, Qt::CaseInsensitive) == 0)
                return &d;
    // A period table name has eight characters, an underscore and at least one more, hence the
    // minimum of 10; the suffix starts at index 9.
    if (!IsAllowedTableName(table) || table.size() < 10 || table.at(8) != u'_')
        return nullptr;
    return FindPeriodTableDef(table.mid(9));
}

QString WideValueBill(const QString &file, const QString &table, const QString &column, qint64 row)
{
    const TBillKind *kind = table.size() > 9 ? KindOfLineTable(table.mid(9)) : nullptr;
    QString bill;
    int line = 0;
    if (!kind || column.compare(QLatin1String("f_djh"), Qt::CaseInsensitive) == 0 ||
        !LocateLine(file, table, row, bill, line))
        return QString();
    // One substitution: a bill number read from the file is never read for
    // place markers.
    return QStringLiteral("%1%2第%3行").arg(kind->name, bill, QString::number(line - kind->firstLineNo + 1));
}

QString WideValueField(const QString &table, const QString &column)
{
    // Stays 0 when the table or the column is not found.
    int width = 0;
    if (const TTableDef *def = FindTableDef(table))
        for (const TColumnDef &c : def->columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                width = ColumnWidth(c);
    return WideValueText(column, width);
}
