#pragma once
// Values wider than the schema's columns in record-set files of its tables
// (backups, exchange packages): the widths a reader holds a file's rows to,
// and where a refused value lies, as the operator finds it.
#include "RecordSetFile.h"
#include "fun_Schema.h"

#include <QString>

// The widths of the table's columns (ColumnWidth) by lower-case name, for
// RecordSetFile::TRowReader::LimitWidths.
RecordSetFile::TColumnWidths ColumnWidths(const TTableDef &def);

// The schema's definition of a table by its name, without regard to case: a
// base or print table, or a period table ("tb200301_clrk"); nullptr for any
// other (the contract tables are kept outside the schema).
const TTableDef *FindTableDef(const QString &table);

// Where a value of column that was too wide for it lies in file, the
// record-set file of table, row the index (from 0) of the row that was read
// when the reader refused it. In a bill kind's line table the bill and its
// line as the bill shows it, "入库单R001第3行", read again from the file
// with every other value read past, so the wide value is never held; empty
// in another table, for the bill number itself, or when the bill cannot be
// read.
QString WideValueBill(const QString &file, const QString &table, const QString &column, qint64 row);
// The value told by its field and the width the schema gives it in table,
// "仓位编码长于12个字符" (WideValueText).
QString WideValueField(const QString &table, const QString &column);
