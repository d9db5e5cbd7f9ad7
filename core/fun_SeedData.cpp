/*
 * Fills a newly created database with the rows it starts from, and rebuilds two fixed lists on
 * demand: the rights catalogue and the print dictionary. The lists are compiled-in tables, and the
 * functions walk them in order and write one row per entry. Seeding writes parameters, the current
 * period, two operators and the in and out types, then ends by rebuilding the rights. The print
 * dictionary is filled by a separate call that seeding does not make. The target tables must exist
 * beforehand, and the period, company name and program version are read from globals that must
 * already be set.
 */
#include "fun_SeedData.h"

#include "fun_CurrentPeriod.h"
#include "fun_Password.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"
#include "Registry.h"
#include "var_GlobeUnit.h"

#include <QStringList>

// The level is stated in each row because the code's length does not give it: 02, 0201 and 020101
// are levels 1, 2 and 3, yet 0801 is level 1. The last number is 1 on every level 1 row and on the
// level 2 rows that have entries below them, such as 0201; it is 0 on 0303, which has none, and on
// all of level 3.
const std::vector<TRightDef> &RightsCatalogue()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const std::vector<TRightDef> rows = {
        {"02", "货物管理", 1, 1},
        {"0201", "货物入库处理", 2, 1},
        {"020101", "入库单录入", 3, 0},
        {"020102", "入库单查询", 3, 0},
        {"020103", "入库明细查询", 3, 0},
        {"0202", "货物出库处理", 2, 1},
        {"020201", "出库单录入", 3, 0},
        {"020202", "出库单查询", 3, 0},
        {"020203", "出库明细查询", 3, 0},
        {"0203", "货物移库处理", 2, 1},
        {"020301", "移库单录入", 3, 0},
        {"020302", "移库单查询", 3, 0},
        {"020303", "移库明细查询", 3, 0},
        {"03", "库存管理", 1, 1},
        {"0301", "货物损溢处理", 2, 1},
        {"030101", "损溢单录入", 3, 0},
        {"030102", "损溢单查询", 3, 0},
        {"030103", "损溢明细查询", 3, 0},
        {"0302", "库存盘点处理", 2, 1},
        {"030201", "帐面库存提取", 3, 0},
        {"030202", "帐面库存查询", 3, 0},
        {"030203", "盘点表录入", 3, 0},
        {"030204", "盘点表查询", 3, 0},
        {"030205", "盘点表明细查询", 3, 0},
        {"030206", "盘点核对处理", 3, 0},
        {"030207", "盘点损溢明细查询", 3, 0},
        {"030208", "自动调整库存损溢", 3, 0},
        {"0303", "库存货物查询", 2, 0},
        {"0304", "货物库存明细帐", 2, 0},
        {"04", "统计报表", 1, 1},
        {"0401", "货物进出存统计", 2, 0},
        {"0402", "部门出库统计", 2, 0},
        {"0403", "最高库存预警", 2, 0},
        {"0404", "最低库存预警", 2, 0},
        {"0405", "保质期预警", 2, 0},
        {"05", "基础档案", 1, 1},
        {"0501", "货物档案管理", 2, 1},
        {"050101", "货物档案编辑", 3, 0},
        {"050102", "货物档案浏览", 3, 0},
        {"0502", "供应商档案管理", 2, 0},
        {"0503", "部门档案管理", 2, 0},
        {"0504", "仓库档案管理", 2, 0},
        {"0505", "仓位档案管理", 2, 0},
        {"0506", "业务员档案管理", 2, 0},
        {"0507", "入库类型维护", 2, 0},
        {"0508", "出库类型维护", 2, 0},
        {"06", "系统维护", 1, 1},
        {"0601", "操作员管理", 2, 0},
        {"0602", "操作日志查询", 2, 0},
        {"0603", "系统参数设置", 2, 0},
        {"0605", "打印方案设计", 2, 1},
        {"060501", "打印单据设计", 3, 0},
        {"060502", "打印方案导出", 3, 0},
        {"060503", "打印方案导入", 3, 0},
        {"0606", "数据备份与恢复", 2, 1},
        {"060601", "数据备份", 3, 0},
        {"060602", "数据恢复", 3, 0},
        {"0607", "系统结转下期", 2, 0},
        {"0608", "结转期查询", 2, 0},
        {"0609", "货物库存初始化", 2, 0},
        {"0610", "货物库存初始化查询", 2, 0},
        {"0611", "数据重新登账", 2, 0},
        {"07", "货物套件档案", 1, 1},
        {"0801", "总部数据通讯", 1, 1},
        {"0802", "分仓库数据通讯", 1, 1},
        {"0803", "货物条码档案", 1, 1},
        {"9", "清除数据", 1, 1},
    };
    return rows;
}

namespace {

// The administrator password a new database starts with, as PWD keeps it.
QString SeedAdminPassword()
{
    // A value that is already a hash is kept as it is, since hashing it again would match no typed
    // password. Plain text is trimmed and upper-cased before hashing, because the hash cannot be
    // folded afterwards.
    const QString stored = DefaultAdminPassword();
    return IsPasswordHash(stored) ? stored : HashPassword(stored.trimmed().toUpper());
}

// The first password of operator "000", as the operator table keeps it.
QString SeedOperatorPassword()
{
    // Unlike the administrator's, this password is hashed exactly as written, with no trimming or
    // change of case.
    const QString stored = InitialOperatorPassword();
    return IsPasswordHash(stored) ? stored : HashPassword(stored);
}

// One list of print items for one document kind, bound for one dictionary table.
struct TDictionaryDef
{
    // Spliced into the SQL text as a table name, so it must stay a fixed ASCII literal.
    const char *table;
    // Must match an entry of kPrintSources, as that is the name the document kind is registered
    // under.
    const char *source;
    // The position in the list becomes DataNo, counted from 0.
    std::vector<const char *> items;
};

// Each document kind has two entries, one per dictionary table. A name inserted in the middle of a
// list raises the DataNo of all that follow it, so append new names if existing numbers must hold.
const std::vector<TDictionaryDef> &PrintDictionary()
{
    static const std::vector<TDictionaryDef> rows = {
        {"tbPrnCellData", "入库单", {"单据号", "入库年", "入库月", "入库日", "业务员名称", "制单人名称", "部门名称", "部门编码", "入库类型", "仓库编码", "仓库名称", "含税金额合计（小写）", "含税金额合计（大写）", "去税金额合计（小写）", "去税金额合计（大写）", "税金合计（小写）", "税金合计（大写）", "价税总计（小写）", "去税总计（小写）", "税金总计（小写）", "供应商编码", "供应商名称", "供应商类型", "供应商开户行及帐号", "供应商税号", "供应商地址、电话", "备注", "页号", "总页数"}},
        {"tbPrnFormData", "入库单", {"货物编码", "货物货号", "货物条码", "规格型号", "货物产地", "货物名称", "计量单位", "入库数量", "标准数量", "含税单价", "含税金额", "去税单价", "去税金额", "货物税率", "税金", "生产日期", "保质期", "批次", "仓位"}},
        {"tbPrnCellData", "出库单", {"单据号", "出库年", "出库月", "出库日", "业务员名称", "制单人名称", "部门名称", "部门编码", "出库类型", "仓库编码", "仓库名称", "含税金额合计（小写）", "含税金额合计（大写）", "去税金额合计（小写）", "去税金额合计（大写）", "税金合计（小写）", "税金合计（大写）", "价税总计（小写）", "去税总计（小写）", "税金总计（小写）", "备注", "页号", "总页数"}},
        {"tbPrnFormData", "出库单", {"货物编码", "货物货号", "货物条码", "规格型号", "货物产地", "货物名称", "计量单位", "出库数量", "标准数量", "含税单价", "含税金额", "去税单价", "去税金额", "货物税率", "税金", "成本", "生产日期", "保质期", "批次", "仓位"}},
        {"tbPrnCellData", "移位单", {"单据号", "移位年", "移位月", "移位日", "经办人", "制单人编码", "制单人名称", "移位部门", "移入仓库", "移出仓库", "移入仓位", "移出仓位", "含税金额合计（小写）", "含税金额合计（大写）", "去税金额合计（小写）", "去税金额合计（大写）", "税金合计（小写）", "税金合计（大写）", "价税总计（小写）", "去税总计（小写）", "税金总计（小写）", "备注", "页号", "总页数"}},
        {"tbPrnFormData", "移位单", {"货物编码", "货物货号", "货物条码", "规格型号", "货物产地", "货物名称", "计量单位", "移位数量", "标准数量", "含税单价", "含税金额", "去税单价", "去税金额", "货物税率", "税金", "调拨成本", "商品批次"}},
        {"tbPrnCellData", "损溢单", {"单据号", "损溢年", "损溢月", "损溢日", "损溢仓库", "制单人名称", "损溢类型", "含税金额合计（小写）", "含税金额合计（大写）", "去税金额合计（小写）", "去税金额合计（大写）", "税金合计（小写）", "税金合计（大写）", "价税总计（小写）", "去税总计（小写）", "税金总计（小写）", "备注", "页号", "总页数"}},
        {"tbPrnFormData", "损溢单", {"货物编码", "货物货号", "货物条码", "规格型号", "货物产地", "货物名称", "计量单位", "损溢数量", "标准数量", "含税单价", "含税金额", "去税单价", "去税金额", "货物税率", "税金", "损溢仓位", "损溢方式", "批次"}},
        {"tbPrnCellData", "盘点表", {"单据号", "录入年", "录入月", "录入日", "盘点年", "盘点月", "盘点日", "仓库名称", "制单人", "备注", "仓位编码", "含税金额合计（小写）", "含税金额合计（大写）", "去税金额合计（小写）", "去税金额合计（大写）", "税金合计（小写）", "税金合计（大写）", "价税总计（小写）", "去税总计（小写）", "税金总计（小写）", "页号", "总页数"}},
        {"tbPrnFormData", "盘点表", {"货物编码", "货物货号", "货物条码", "规格型号", "货物产地", "货物名称", "计量单位", "盘点数量", "标准数量", "含税单价", "含税金额", "去税单价", "去税金额", "货物税率", "税金", "仓位", "批次", "生产日期", "保质期"}},
    };
    return rows;
}

// The order matters: InvKind is counted from 1 along this array, so 入库单 gets 1 and 盘点表 gets 5.
const char *const kPrintSources[] = {"入库单", "出库单", "移位单", "损溢单", "盘点表"};

} // namespace

// Meant for a fresh database: the period, operator and type rows are inserted without clearing
// what is there, so a second run would add them again or fail on a key. It opens no transaction,
// and its only return value is true.
bool SeedBaseData()
{
    // The clock is read once, so the start date and the period's first day agree even if midnight
    // passes during seeding.
    const QDateTime now = GetServerNow();
    g_sStartDate = now.toString(QStringLiteral("yyyyMMdd"));
    WriteDBConfig(QStringLiteral("XTQYRQ"), g_sStartDate);

    const std::pair<const char *, QString> params[] = {
        {"XTQYRQ", g_sStartDate},
        {"SLJD", QStringLiteral("2")},
        {"JEJD", QStringLiteral("2")},
        {"DJJD", QStringLiteral("4")},
        {"HSDJJD", QStringLiteral("2")},
        {"QSSL", QStringLiteral("0.17")},
        {"CLJB", QStringLiteral("333")},
        {"GYSJB", QStringLiteral("333")},
        {"BMJB", QStringLiteral("333")},
        // Stored upper-cased like every value, so ADMIN types it in upper case.
        {"PWD", SeedAdminPassword()},
        {"SJKBBH", g_sProgramVersion},
        {"CBHSFF", QStringLiteral("0")},
        {"PCHS", QStringLiteral("0")},
        {"FIRSTRUN", QStringLiteral("1")},
        {"DWMC", g_sCompanyName},
    };
    for (const auto &p : params)
        SetSysParam(QString::fromLatin1(p.first), p.second);
    // A database no other workstation has opened yet: nothing to lock.
    WriteCurrentPeriod(g_sCurPeriod);

    // The period has no end yet: 99999999 sorts after every real yyyyMMdd date.
    ExecSql(QStringLiteral("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq) VALUES (?, ?, '99999999')"),
            {g_sCurPeriod, now.toString(QStringLiteral("yyyyMMdd"))});
    // CurTable supplies the name of the period's table, which goes in through arg because a table
    // name cannot be a bound parameter.
    const QString operators = CurTable(QStringLiteral("czyda"));
    const QString insertOperator =
        QStringLiteral("INSERT INTO %1 (f_czybm, f_czymc, f_czykl, f_ckbm) VALUES (?, ?, ?, '')")
            .arg(operators);
    ExecSql(insertOperator, {QStringLiteral("ADMIN"), QStringLiteral("管理员"), QString()});
    ExecSql(insertOperator, {QStringLiteral("000"), QStringLiteral("管理员"),
                             SeedOperatorPassword()});

    // Type codes are numbers starting at 0, so 0 is a real type here and not a missing one.
    const QString inTypes = CurTable(QStringLiteral("rklxda"));
    for (const auto &t : {std::pair{0, "购进"}, std::pair{1, "退回"}})
        ExecSql(QStringLiteral("INSERT INTO %1 (f_rklxbm, f_rklxmc, f_bz) VALUES (?, ?, '')").arg(inTypes),
                {t.first, QString::fromUtf8(t.second)});
    const QString outTypes = CurTable(QStringLiteral("cklxda"));
    for (const auto &t : {std::pair{0, "出库"}, std::pair{1, "退回"}, std::pair{2, "借用"}})
        ExecSql(QStringLiteral("INSERT INTO %1 (f_cklxbm, f_cklxmc, f_bz) VALUES (?, ?, '')").arg(outTypes),
                {t.first, QString::fromUtf8(t.second)});

    RebuildRightsList();
    return true;
}

void InsertRight(const QString &code, const QString &name, int level, int leaf)
{
    ExecSql(QStringLiteral("INSERT INTO tbqx (f_qxbm, f_qxmc, f_jb, f_mj) VALUES (?, ?, ?, ?)"),
            {code, name, level, leaf});
}

// Repeatable, since it empties the list before filling it. Of the granted rights only those of
// operator 000 are replaced; other operators keep their rows, even for a code that has left the
// catalogue.
void RebuildRightsList()
{
    ExecSql(QStringLiteral("DELETE FROM tbqx"));
    ExecSql(QStringLiteral("DELETE FROM tbczyqx WHERE f_czybm = '000'"));
    for (const TRightDef &r : RightsCatalogue())
        InsertRight(QString::fromLatin1(r.code), QString::fromUtf8(r.name), r.level, r.leaf);
    // Has to follow the loop: it copies the codes from tbqx, which was emptied above, and would
    // grant nothing if run sooner.
    ExecSql(QStringLiteral("INSERT INTO tbczyqx (f_czybm, f_qxbm) SELECT '000', f_qxbm FROM tbqx"));
}

// All four tables are emptied first, so it can be repeated, but any rows added to them by other
// means are lost.
bool InitPrintDictionary()
{
    for (const char *t : {"tbPrnSourceName", "tbPrnInv", "tbPrnCellData", "tbPrnFormData"})
        ExecSql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    for (const char *s : kPrintSources)
        ExecSql(QStringLiteral("INSERT INTO tbPrnSourceName (SourceName) VALUES (?)"),
                {QString::fromUtf8(s)});
    // Runs on across the loop and is padded to three places, which keeps the text codes in numeric
    // order.
    int kind = 1;
    for (const char *s : kPrintSources)
        ExecSql(QStringLiteral("INSERT INTO tbPrnInv (InvKind, InvName, SourceName) VALUES (?, ?, ?)"),
                {PadZero(3, QString::number(kind++)), QString::fromUtf8(s), QString::fromUtf8(s)});
    for (const TDictionaryDef &d : PrintDictionary()) {
        const QString sql = QStringLiteral("INSERT INTO %1 (SourceName, DataNo, DataName) VALUES (?, ?, ?)")
                                .arg(QString::fromLatin1(d.table));
        // Restarts for each list, so a number identifies an item only together with its table and
        // SourceName: 备注 is 26 for 入库单 but 20 for 出库单.
        int no = 0;
        for (const char *item : d.items)
            ExecSql(sql, {QString::fromUtf8(d.source), no++, QString::fromUtf8(item)});
    }
    return true;
}
