#pragma once
// The database schema: the four base tables, the thirteen print tables, the
// three contract tables and the 27 tables of each accounting period, defined
// once and rendered to the dialect of the open connection.
//
// The creation routines open no transaction of their own: the caller wraps
// them in one. They return true or throw EDatabaseError (a table that exists
// already is an error); a bad period code throws before any statement runs.
#include <QString>
#include <QStringList>
#include <vector>

struct TColumnDef
{
    QString name;
    QString type; // "varchar(n)", "int" or "float"
    bool nullable = false;
    QString defaultSql; // SQL literal, empty when none
};

struct TIndexDef
{
    QString name; // with %1 for the period code
    QStringList columns; // column names, or expressions in parentheses
};

struct TTableDef
{
    QString name; // with %1 for the period code
    QString primaryKeyName; // with %1; empty when the table has no key
    QStringList primaryKey;
    std::vector<TColumnDef> columns;
    std::vector<TIndexDef> indexes;
};

// The sort keys of a bill-number column, in bill-number order: numbers
// written in digits first, by value (the length and the digits without
// leading zeros), then the other numbers as text; ties as written. The bill
// tables carry an index on these keys (ix_tb<period>_<table>_djh), which the
// statements use when they order or seek by exactly these expressions.
QStringList BillNoSortKeys(const QString &column);

// "f_djh = ? AND f_scbz = '<flag>'", the lines of one bill with that deletion
// flag, written so that both databases find them by the primary key. Those
// bill-number indexes lead with f_scbz, and SQLite, having no statistics,
// would take one for its equality on f_scbz and read every live line of the
// table to find one bill's.
QString BillLinesWhere(QChar deletionFlag = u'0');

// The 27 period tables in creation order, and the base and print tables.
const std::vector<TTableDef> &PeriodTableDefs();
const std::vector<TTableDef> &BaseTableDefs();
const std::vector<TTableDef> &PrintTableDefs();
// The definition of one period table by its suffix ("clrk"), case-insensitive;
// nullptr when there is none.
const TTableDef *FindPeriodTableDef(const QString &suffix);
// The most characters a value of the column holds: n for varchar(n); for a
// number, kNumberWidth, more than any number takes written out in digits.
// The rows of a partner's package are held to these widths as they are read.
constexpr int kNumberWidth = 64;
int ColumnWidth(const TColumnDef &column);
// The width of a period table's column by the table's suffix and the
// column's name (both without regard to case); 0 when there is no such column.
int PeriodColumnWidth(const QString &suffix, const QString &column);
// What the operator calls a column of the bill lines and stock totals
// ("f_cwbm": "仓位编码"), for refusals that name a field; the column's own
// name for one without a caption.
QString ColumnCaption(const QString &column);
// A value of the column too long for width, as the operator is told of it:
// "仓位编码长于12个字符".
QString WideValueText(const QString &column, int width);
// The most characters of a position code that every table holding one takes:
// the narrowest position column of the bill lines and stock totals. The
// position archive's own column is wider, so the archive holds its codes to this.
int PositionCodeWidth();
// The most characters a bill line holds of the column: its width, but for a
// position code no more than PositionCodeWidth(). The stocktaking sheet's
// position and the move's out-position columns are wider, and the code goes
// on as it is into the differences' profit/loss lines and the totals.
int LineValueWidth(const TColumnDef &column);
// The one allow-list for table names read from files and peers (manifests,
// archives, exchange packages): a base, print or contract table by its exact
// name, or "tb" + a six-digit period + "_" + a known period-table suffix.
// Names match without case, as in both databases; anything else (padding,
// quotes, another suffix, a five-digit period) is refused.
bool IsAllowedTableName(const QString &name);
// The contract tables (kept outside the schema definition: identity columns).
const QStringList &ContractTableNames();

// The statements that create a table and its indexes. The infix replaces %1:
// a period code, or an infix the program itself chooses ("tmp").
QStringList CreateTableStatements(const TTableDef &def, const QString &infix = QString());

bool CreateBaseTables();
bool CreatePrintTables();
void CreateContractTables();
bool CreatePeriodTables(const QString &period);

bool CreateTableClpd(const QString &period);
bool CreateTableClsy(const QString &period);
bool CreateTableClrhj(const QString &period);
bool CreateTableClyhj(const QString &period);
bool CreateTableClrpc(const QString &period);
bool CreateTableClypc(const QString &period);
bool CreateTableClda(const QString &period);
bool CreateTableClyda(const QString &period);
bool CreateTableCzrz(const QString &period);
bool CreateTableClrk(const QString &period);
bool CreateTableBmda(const QString &period);
bool CreateTableCwda(const QString &period);
bool CreateTableCzyda(const QString &period);
bool CreateTableClck(const QString &period);
bool CreateTableClyk(const QString &period);
bool CreateTableCklxda(const QString &period);
bool CreateTableRklxda(const QString &period);
bool CreateTablePdxz(const QString &period);
bool CreateTablePdsy(const QString &period);
bool CreateTableCkda(const QString &period);
bool CreateTableYfrhj(const QString &period);
bool CreateTableYfyhj(const QString &period);
bool CreateTableGysda(const QString &period);
bool CreateTableClkccsh(const QString &period);
bool CreateTableTcda(const QString &period);
bool CreateTableTcnr(const QString &period);
bool CreateTableCltm(const QString &period);

// Creates one period table by its definition; the infix must be a valid period
// code unless allowWorkInfix is set (work tables named by the program).
bool CreatePeriodTable(const TTableDef &def, const QString &infix, bool allowWorkInfix = false);
