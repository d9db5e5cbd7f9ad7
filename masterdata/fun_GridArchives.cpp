/*
 * Builds archive descriptions whose callbacks run SQL on the tables of g_sArchivePeriod. Reading
 * goes through ReadRows, ReadColumn and Exists and yields plain text, while saving and deleting
 * fill the Info of a record from MakeRecord and then call its Save or Delete. Table names are
 * formed when a callback runs, so a description that is kept while the archive period changes
 * works on the new period. StoreRoomNames is the exception and reads through CurTable.
 */
#include "fun_GridArchives.h"

#include "cls_InStoreRoomStyleArchives.h"
#include "cls_MaterialManArchives.h"
#include "cls_OutStoreRoomStyleArchives.h"
#include "cls_StoreRoomArchives.h"
#include "cls_StoreRoomPositionArchives.h"
#include "dmd_POSDM.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"

namespace {

// Reads g_sArchivePeriod at each call, so callbacks must call this themselves and not capture its
// result.
QString Table(const char *suffix)
{
    return PeriodTable(g_sArchivePeriod, QLatin1String(suffix));
}

// Reads the whole result into memory. A NULL becomes an empty text, so callers cannot tell the two
// apart.
QList<QStringList> ReadRows(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q = ExecSql(sql, params);
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c).toString();
        rows << row;
    }
    return rows;
}

QStringList ReadColumn(const QString &sql, const QVariantList &params = {})
{
    QStringList values;
    for (const QStringList &row : ReadRows(sql, params))
        values << row.value(0);
    return values;
}

// Relies on SelectValue giving an invalid variant when no row is found. The callers select the
// constant 1 with LIMIT 1, since only the existence of a row matters.
bool Exists(const QString &sql, const QVariantList &params)
{
    return SelectValue(sql, params).isValid();
}

// A record object of the archive period on the data module's read query.
template <class TRecord>
TRecord MakeRecord()
{
    // Must come first, because POSDM is dereferenced in the next line. The records made here all
    // work on the one query POSelect.
    CreatePOSDM();
    return TRecord(POSDM->POSelect, g_sArchivePeriod);
}

// A four-digit code archive: the codes the grid shows and proposes.
TGridArchiveDef FourDigitArchive()
{
    // The width of 4 has to agree with the padding in NextNumericCode and in the load callback of
    // TypeArchive.
    TGridArchiveDef d;
    d.codeWidth = 4;
    d.proposesCode = true;
    d.needsName = true;
    return d;
}

// The stock-in and stock-out types: integer codes shown with four digits.
struct TTypeArchive
{
    // The callbacks keep these pointers after the struct is gone, so they must point to string
    // literals.
    const char *suffix;
    const char *code;
    const char *name;
    // The table searched by inUse; it must hold the type under the same column name as the archive
    // itself.
    const char *billSuffix;
    QString label;
    QString duplicateEnding;
    // Also the stem of the captions, the print title and the delete question: "入库类型" gives
    // "入库类型编码" and "入库类型档案".
    QString kind; // "入库类型" or "出库类型"
};

// Serves both type archives, which differ in their tables, column names, texts and record class.
// setInfo hides the field names of the record: it puts code, name and remark into Info, and both
// save and remove go through it.
template <class TRecord, class TSetInfo>
TGridArchiveDef TypeArchive(const TTypeArchive &t, TSetInfo setInfo)
{
    TGridArchiveDef d = FourDigitArchive();
    d.limits = {4, 20, 40};
    d.codeLabel = t.label;
    d.duplicateEnding = t.duplicateEnding;
    d.changeQuestion = QStringLiteral("是否覆盖") + t.label + QStringLiteral("%1？");
    d.deleteQuestion = QStringLiteral("是否删除选定的") + t.kind + QStringLiteral("？");
    // The lambdas below capture these locals by value, so they do not depend on t, which is gone
    // when they run.
    const QString code = QLatin1String(t.code);
    const QString name = QLatin1String(t.name);
    const char *suffix = t.suffix;
    const char *billSuffix = t.billSuffix;
    d.load = [=] {
        QList<QStringList> rows = ReadRows(QStringLiteral("SELECT %1, %2, f_bz FROM %3 ORDER BY %1")
                                               .arg(code, name, Table(suffix)));
        // The grid shows the number 7 as "0007". rightJustified pads but does not cut, so a longer
        // number keeps all its digits.
        for (QStringList &r : rows)
            r[0] = QString::number(r[0].toInt()).rightJustified(4, u'0');
        return rows;
    };
    d.nextCode = [=] {
        return NextNumericCode(
            ReadColumn(QStringLiteral("SELECT %1 FROM %2").arg(code, Table(suffix))));
    };
    d.save = [setInfo](const QStringList &row) {
        TRecord r = MakeRecord<TRecord>();
        // The record holds the number as plain decimal text: "0012" is 12.
        setInfo(r, QString::number(row.value(0).trimmed().toInt()), row.value(1), row.value(2));
        return r.Save() != 0;
    };
    // The grid passes the padded code, which is turned back into plain decimal text as in save;
    // name and remark stay empty.
    d.remove = [setInfo](const QString &c) {
        TRecord r = MakeRecord<TRecord>();
        setInfo(r, QString::number(c.toInt()), QString(), QString());
        return r.Delete();
    };
    // Compares as a number, so the grid's "0012" finds bills that hold 12.
    d.inUse = [=](const QString &c) {
        return Exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                          .arg(Table(billSuffix), code),
                      {c.toInt()});
    };
    d.printCaptions = {t.kind + QStringLiteral("编码"), t.kind + QStringLiteral("名称"),
                       QStringLiteral("备注")};
    d.printQuery = [=] {
        return qMakePair(QStringLiteral("SELECT %1, %2, f_bz FROM %3 ORDER BY %1")
                             .arg(code, name, Table(suffix)),
                         QVariantList());
    };
    d.printTitle = t.kind + QStringLiteral("档案");
    d.printPageLine = false;
    return d;
}

} // namespace

// {"0007", "12", "A3"} gives "0013": "A3" does not convert and 12 is the largest. Starting from 0
// makes an empty list give "0001" and passes over negative numbers. Gaps are not filled, and 9999
// is followed by "10000", since the padding does not cut.
QString NextNumericCode(const QStringList &codes)
{
    qint64 largest = 0;
    for (const QString &c : codes) {
        bool ok = false;
        const qint64 n = c.trimmed().toLongLong(&ok);
        if (ok && n > largest)
            largest = n;
    }
    return QString::number(largest + 1).rightJustified(4, u'0');
}

QStringList StoreRoomNames()
{
    return ReadColumn(QStringLiteral("SELECT f_ckmc FROM %1").arg(CurTable(QStringLiteral("ckda"))));
}

// The order settles which store room wins when names repeat: of "0002" and "0005" with the same
// name, "0002" is returned.
QString StoreRoomCodeByName(const QString &name)
{
    return SelectValue(QStringLiteral("SELECT f_ckbm FROM %1 WHERE f_ckmc = ? ORDER BY f_ckbm")
                           .arg(Table("ckda")),
                       {name})
        .toString();
}

QStringList DepartmentNames()
{
    return ReadColumn(QStringLiteral("SELECT f_bmmc FROM %1").arg(Table("bmda")));
}

// The columns selected in load, the entries of limits and the row.value indexes in save follow one
// order: code, name, person in charge, telephone, IP address. A change to one needs the same
// change in the others; printCaptions must likewise follow printQuery.
TGridArchiveDef StoreRoomArchiveDef()
{
    TGridArchiveDef d = FourDigitArchive();
    d.limits = {4, 20, 16, 20, 20};
    d.codeLabel = QStringLiteral("仓库编码：");
    d.duplicateEnding = QStringLiteral("已经存在，请检查！");
    d.changeQuestion = QStringLiteral("是否覆盖仓库编码：%1?");
    d.deleteQuestion = QStringLiteral("是否删除选定的仓库？");
    d.load = [] {
        return ReadRows(QStringLiteral("SELECT DISTINCT f_ckbm, f_ckmc, f_fzr, f_dh, f_ip FROM %1 "
                                       "ORDER BY f_ckbm")
                            .arg(Table("ckda")));
    };
    d.nextCode = [] {
        return NextNumericCode(ReadColumn(QStringLiteral("SELECT f_ckbm FROM %1").arg(Table("ckda"))));
    };
    d.save = [](const QStringList &row) {
        TStoreRoom r = MakeRecord<TStoreRoom>();
        r.Info.f_ckbm = row.value(0);
        r.Info.f_ckmc = row.value(1);
        r.Info.f_fzr = row.value(2);
        r.Info.f_dh = row.value(3);
        r.Info.f_ip = row.value(4);
        return r.Save() != 0;
    };
    d.remove = [](const QString &code) {
        TStoreRoom r = MakeRecord<TStoreRoom>();
        r.Info.f_ckbm = code;
        return r.Delete();
    };
    // A row in either of the two tables is enough, and the first hit ends the search.
    d.inUse = [](const QString &code) {
        for (const char *suffix : {"clyhj", "clypc"})
            if (Exists(QStringLiteral("SELECT 1 FROM %1 WHERE f_ckbm = ? LIMIT 1").arg(Table(suffix)),
                       {code}))
                return true;
        return false;
    };
    // Kept apart from inUse, so that a store room named only in czyda can be told from one that is
    // in use. No other description here sets it.
    d.operatorsBound = [](const QString &code) {
        return Exists(QStringLiteral("SELECT 1 FROM %1 WHERE f_ckbm = ? LIMIT 1").arg(Table("czyda")), {code});
    };
    d.printCaptions = {QStringLiteral("仓库编码"), QStringLiteral("仓库名称"), QStringLiteral("负责人"),
                       QStringLiteral("电话"), QStringLiteral("IP地址")};
    d.printQuery = [] {
        return qMakePair(QStringLiteral("SELECT f_ckbm, f_ckmc, f_fzr, f_dh, f_ip FROM %1 ORDER BY f_ckbm")
                             .arg(Table("ckda")),
                         QVariantList());
    };
    d.printTitle = QStringLiteral("仓库档案");
    return d;
}

// toUcs4 counts whole code points, so a character that takes two UTF-16 units counts as one. A
// code exactly as long as the width is accepted. The grid and the position import both use this
// test and so refuse the same codes.
QString PositionCodeRefusal(const QString &code)
{
    const int width = PositionCodeWidth();
    if (code.toUcs4().size() <= width)
        return QString();
    // Both values go into one arg call, so a "%2" typed in the code is not taken for a
    // placeholder.
    return QStringLiteral("仓位编码%1长于%2个字符，单据中存放不下，请缩短").arg(code, QString::number(width));
}

// storeRoom is copied into the callbacks and asked again each time one of them needs the room, so
// one description follows a changing choice. Whatever the function refers to must therefore live
// as long as the description. Statements and records name the room along with the position,
// because the same position code may occur in several rooms.
TGridArchiveDef StoreRoomPositionArchiveDef(std::function<QString()> storeRoom)
{
    TGridArchiveDef d;
    d.limits = {20, 20};
    // Position codes are entered freely: none is proposed, so nextCode below answers with an empty
    // text, and a position needs no name.
    d.codeWidth = 0;
    d.proposesCode = false;
    d.needsName = false;
    d.codeLabel = QStringLiteral("仓位名称：");
    d.codeRefusal = PositionCodeRefusal;
    d.duplicateEnding = QStringLiteral("已经存在，请检查！");
    d.changeQuestion = QStringLiteral("是否覆盖仓位名称：%1？");
    d.deleteQuestion = QStringLiteral("是否删除选定的仓位？");
    d.load = [storeRoom] {
        return ReadRows(QStringLiteral("SELECT DISTINCT f_cwbm, f_bz FROM %1 WHERE f_ckbm = ? "
                                       "ORDER BY f_cwbm")
                            .arg(Table("cwda")),
                        {storeRoom()});
    };
    d.nextCode = [] { return QString(); };
    d.save = [storeRoom](const QStringList &row) {
        TStoreRoomPosition r = MakeRecord<TStoreRoomPosition>();
        r.Info.f_ckbm = storeRoom();
        r.Info.f_cwbm = row.value(0);
        r.Info.f_bz = row.value(1);
        return r.Save() != 0;
    };
    d.remove = [storeRoom](const QString &code) {
        TStoreRoomPosition r = MakeRecord<TStoreRoomPosition>();
        r.Info.f_ckbm = storeRoom();
        r.Info.f_cwbm = code;
        return r.Delete();
    };
    d.inUse = [storeRoom](const QString &code) {
        for (const char *suffix : {"clyhj", "clypc"})
            if (Exists(QStringLiteral("SELECT 1 FROM %1 WHERE f_ckbm = ? AND f_cwbm = ? LIMIT 1")
                           .arg(Table(suffix)),
                       {storeRoom(), code}))
                return true;
        return false;
    };
    d.printCaptions = {QStringLiteral("仓库名称"), QStringLiteral("仓位名称"), QStringLiteral("备注")};
    // Prints one column more than the grid shows: the name of the store room, fetched by the join.
    // The room is bound as it stands when printQuery runs.
    d.printQuery = [storeRoom] {
        return qMakePair(QStringLiteral("SELECT k.f_ckmc, w.f_cwbm, w.f_bz FROM %1 w JOIN %2 k ON "
                                        "k.f_ckbm = w.f_ckbm WHERE w.f_ckbm = ? ORDER BY w.f_cwbm")
                             .arg(Table("cwda"), Table("ckda")),
                         QVariantList{storeRoom()});
    };
    d.printTitle = QStringLiteral("仓位档案");
    return d;
}

TGridArchiveDef MaterialManArchiveDef()
{
    TGridArchiveDef d = FourDigitArchive();
    d.limits = {4, 16, 0};
    // Counted from zero, this is the department, the value that save reads as row.value(2).
    d.pickedColumns = {2};
    d.codeLabel = QStringLiteral("货物员编码：");
    d.duplicateEnding = QStringLiteral("已经存在，请检查");
    d.changeQuestion = QStringLiteral("是否覆盖货物员编码：%1?");
    d.deleteQuestion = QStringLiteral("是否删除选定的货物员？");
    // The grid shows department names; the table keeps department codes.
    d.load = [] {
        // The subquery with MIN gives one name per keeper even if a department code occurs twice,
        // where a join would repeat the keeper's row. A keeper whose department code is not found
        // gets an empty cell.
        return ReadRows(QStringLiteral("SELECT y.f_clybm, y.f_clymc, (SELECT MIN(b.f_bmmc) FROM %2 b "
                                       "WHERE b.f_bmbm = y.f_bmbm) FROM %1 y ORDER BY y.f_clybm")
                            .arg(Table("clyda"), Table("bmda")));
    };
    d.nextCode = [] {
        return NextNumericCode(
            ReadColumn(QStringLiteral("SELECT f_clybm FROM %1").arg(Table("clyda"))));
    };
    d.save = [](const QStringList &row) {
        // Turns the picked name back into a code; among departments of the same name the lowest
        // code is taken. A name that is not found gives an empty code, and the keeper is saved
        // with that.
        const QString department =
            SelectValue(QStringLiteral("SELECT f_bmbm FROM %1 WHERE f_bmmc = ? ORDER BY f_bmbm")
                            .arg(Table("bmda")),
                        {row.value(2)})
                .toString();
        TMaterialMan r = MakeRecord<TMaterialMan>();
        r.Info.f_clybm = row.value(0);
        r.Info.f_clymc = row.value(1);
        r.Info.f_bmbm = department;
        return r.Save() != 0;
    };
    d.remove = [](const QString &code) {
        TMaterialMan r = MakeRecord<TMaterialMan>();
        r.Info.f_clybm = code;
        return r.Delete();
    };
    // The two tables hold the keeper under different column names, f_ywybm in clrk and f_clybm in
    // clck, so one shared statement would not do.
    d.inUse = [](const QString &code) {
        return Exists(QStringLiteral("SELECT 1 FROM %1 WHERE f_ywybm = ? LIMIT 1").arg(Table("clrk")),
                      {code}) ||
               Exists(QStringLiteral("SELECT 1 FROM %1 WHERE f_clybm = ? LIMIT 1").arg(Table("clck")),
                      {code});
    };
    d.printCaptions = {QStringLiteral("货物员编码"), QStringLiteral("货物员名称"),
                       QStringLiteral("所属部门")};
    d.printQuery = [] {
        // The LEFT JOIN keeps keepers without a matching department in the printout, with an empty
        // department name.
        return qMakePair(QStringLiteral("SELECT y.f_clybm, y.f_clymc, b.f_bmmc FROM %1 y LEFT JOIN %2 b "
                                        "ON b.f_bmbm = y.f_bmbm ORDER BY y.f_clybm")
                             .arg(Table("clyda"), Table("bmda")),
                         QVariantList());
    };
    d.printTitle = QStringLiteral("货物员档案");
    return d;
}

TGridArchiveDef InStoreRoomStyleArchiveDef()
{
    // The braces fill TTypeArchive by position: table, code column, name column, bill table,
    // label, duplicate ending, kind. The record class is named explicitly, because it cannot be
    // deduced from the arguments.
    return TypeArchive<TInStoreRoomStyle>(
        {"rklxda", "f_rklxbm", "f_rklxmc", "clrk", QStringLiteral("入库类型编码："),
         QStringLiteral("已存在，请检查！"), QStringLiteral("入库类型")},
        [](TInStoreRoomStyle &r, const QString &code, const QString &name, const QString &remark) {
            r.Info.f_rklxbm = code;
            r.Info.f_rklxmc = name;
            r.Info.f_bz = remark;
        });
}

TGridArchiveDef OutStoreRoomStyleArchiveDef()
{
    // The same pattern for stock-out: the types are in cklxda, and inUse looks for them in clck
    // under f_cklxbm.
    return TypeArchive<TOutStoreRoomStyle>(
        {"cklxda", "f_cklxbm", "f_cklxmc", "clck", QStringLiteral("出库类型编码："),
         QStringLiteral("已经存在，请检查！"), QStringLiteral("出库类型")},
        [](TOutStoreRoomStyle &r, const QString &code, const QString &name, const QString &remark) {
            r.Info.f_cklxbm = code;
            r.Info.f_cklxmc = name;
            r.Info.f_bz = remark;
        });
}
