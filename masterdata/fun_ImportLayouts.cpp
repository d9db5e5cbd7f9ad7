/*
 * Describes which caption stands in which sheet column, where its cells are stored and which rules
 * a row must meet. The functions only build the description; its callbacks run later, prepare once
 * ahead of the rows and check for one row at a time. A check adds problem lines and leaves the
 * refusal to the import. Column numbers in the checks are 1-based positions in the columns list,
 * so moving an entry there means changing the numbers too.
 */
#include "fun_ImportLayouts.h"

#include "fun_CodeLevels.h"
#include "fun_GridArchives.h"

#include <memory>

namespace {

// The number is that of the sheet, header included, so the first data row reads "第2行".
QString Row(const TImportRow &row)
{
    return QStringLiteral("第%1行").arg(row.number);
}

// "第n行" + what + "不能为空" for an empty cell.
void Required(const TImportRow &row, int column, const QString &what, QStringList &problems)
{
    // Tests the trimmed cell, so blanks alone are refused even where the column would store them
    // as they are.
    if (row.Trimmed(column).isEmpty())
        problems << Row(row) + what + QStringLiteral("不能为空");
}

// The name rule of the archives: "第n行" + label + ":" + code + "的" + name + "不能为空".
void NameRequired(const TImportRow &row, const QString &label, const QString &name,
                  QStringList &problems)
{
    // Expects the code in column 1 and the name in column 2; a layout in another order cannot use
    // it.
    if (row.Trimmed(2).isEmpty())
        problems << Row(row) + label + u':' + QuotedCell(row.Trimmed(1)) + QStringLiteral("的") + name +
                        QStringLiteral("不能为空");
}

} // namespace

// For the layouts whose check tests code levels; the others use the plain heading. The import adds
// the line breaks.
QString ImportHeadingLevels()
{
    return QStringLiteral("编码级别定义有问题或Excel表格中以下数据有问题请检查数据： ");
}

QString ImportHeadingPlain()
{
    return QStringLiteral("Excel表格中以下数据有问题请检查数据： ");
}

TImportLayout MaterialImportLayout()
{
    TImportLayout l;
    l.suffix = QStringLiteral("clda");
    const QString zero = QStringLiteral("0");
    // The third value of an entry is trimmed and the fourth whenEmpty; left out, the cell is
    // stored as read and has no substitute. With zero, an empty cell is stored as 0 and not
    // reported as a missing number. The caption 与标准单位比率 may stand twice, for the second and the
    // third unit, because captions are compared by position and not searched for.
    l.columns = {
        {QStringLiteral("货物编码"), QStringLiteral("f_clbm")},
        {QStringLiteral("货物货号"), QStringLiteral("f_clhh")},
        {QStringLiteral("货物名称"), QStringLiteral("f_clmc")},
        {QStringLiteral("货物条码"), QStringLiteral("f_cltm")},
        {QStringLiteral("货物产地"), QStringLiteral("f_clcd")},
        {QStringLiteral("规格型号"), QStringLiteral("f_ggxh")},
        {QStringLiteral("货物税率"), QStringLiteral("f_clsl")},
        {QStringLiteral("标准计量单位"), QStringLiteral("f_jldw1")},
        {QStringLiteral("二级计量单位"), QStringLiteral("f_jldw2")},
        {QStringLiteral("与标准单位比率"), QStringLiteral("f_dwbl2"), true, zero},
        {QStringLiteral("三级计量单位"), QStringLiteral("f_jldw3")},
        {QStringLiteral("与标准单位比率"), QStringLiteral("f_dwbl3"), true, zero},
        {QStringLiteral("级别"), QStringLiteral("f_jb")},
        {QStringLiteral("是否末级"), QStringLiteral("f_mj"), true, QStringLiteral("1")},
        {QStringLiteral("最后进价"), QStringLiteral("f_zhjj"), true, zero},
        {QStringLiteral("计划成本"), QStringLiteral("f_jhcb"), true, zero},
        {QStringLiteral("最高库存"), QStringLiteral("f_zgkc"), true, zero},
        {QStringLiteral("最低库存"), QStringLiteral("f_zdkc"), true, zero},
        {QStringLiteral("材料类别"), QStringLiteral("f_cllb"), true, zero},
        {QStringLiteral("保质期"), QStringLiteral("f_bzq"), true, zero},
        {QStringLiteral("所属仓库"), QStringLiteral("f_ssck")},
    };
    l.heading = ImportHeadingPlain();
    // A code of blanks ends no extent (the cell is not empty) but would be
    // stored as a material nobody can pick.
    l.check = [](const TImportRow &row, QStringList &problems) {
        Required(row, 1, QStringLiteral("货物编码"), problems);
    };
    return l;
}

TImportLayout DepartmentImportLayout()
{
    TImportLayout l;
    l.suffix = QStringLiteral("bmda");
    // An empty level or last-level flag is stored as 1, so a sheet may leave both columns blank.
    l.columns = {
        {QStringLiteral("部门编码"), QStringLiteral("f_bmbm")},
        {QStringLiteral("部门名称"), QStringLiteral("f_bmmc")},
        {QStringLiteral("负责人"), QStringLiteral("f_fzr")},
        {QStringLiteral("级别"), QStringLiteral("f_jb"), true, QStringLiteral("1")},
        {QStringLiteral("末级否"), QStringLiteral("f_mj"), true, QStringLiteral("1")},
    };
    l.heading = ImportHeadingLevels();
    // prepare fills this object and check reads it. Both lambdas hold the same pointer, so they
    // still share one object when the layout or its callbacks are copied; a captured value would
    // leave check with its own empty levels.
    auto levels = std::make_shared<TCodeLevels>();
    // Reads the levels when an import starts, not when the layout is built, so a layout that is
    // used again sees the current definition. Without levels the import is refused at once, since
    // the check would have nothing to measure codes by.
    l.prepare = [levels]() -> QString {
        *levels = TCodeLevels::Read(QStringLiteral("BMJB"));
        return levels->IsEmpty() ? QStringLiteral("部门级别长度未定义！") : QString();
    };
    l.check = [levels](const TImportRow &row, QStringList &problems) {
        const QString code = row.Trimmed(1);
        Required(row, 1, QStringLiteral("部门编码"), problems);
        // A level of 0 means that the code fits none of the defined levels. The rules do not
        // exclude each other, so one row can add several lines.
        if (levels->LevelOf(code) == 0)
            problems << Row(row) + QStringLiteral("部门编码:") + QuotedCell(code) +
                            QStringLiteral("不符合编码级别定义");
        NameRequired(row, QStringLiteral("部门编码"), QStringLiteral("部门名称"), problems);
    };
    return l;
}

TImportLayout StoreRoomImportLayout()
{
    TImportLayout l;
    l.suffix = QStringLiteral("ckda");
    // The sheet's caption is 仓库编号, while the problem lines say 仓库编码. The header test compares with
    // the text given here, so the two must not be evened out without changing the sheets.
    l.columns = {
        {QStringLiteral("仓库编号"), QStringLiteral("f_ckbm")},
        {QStringLiteral("仓库名称"), QStringLiteral("f_ckmc")},
        {QStringLiteral("负责人"), QStringLiteral("f_fzr")},
        {QStringLiteral("电话"), QStringLiteral("f_dh")},
        {QStringLiteral("IP地址"), QStringLiteral("f_ip")},
    };
    l.heading = ImportHeadingPlain();
    l.check = [](const TImportRow &row, QStringList &problems) {
        Required(row, 1, QStringLiteral("仓库编码"), problems);
        NameRequired(row, QStringLiteral("仓库编码"), QStringLiteral("仓库名称"), problems);
    };
    return l;
}

TImportLayout StoreRoomPositionImportLayout()
{
    TImportLayout l;
    l.suffix = QStringLiteral("cwda");
    l.columns = {
        {QStringLiteral("仓库编码"), QStringLiteral("f_ckbm")},
        {QStringLiteral("仓位编码"), QStringLiteral("f_cwbm")},
        {QStringLiteral("备注"), QStringLiteral("f_bz")},
    };
    // A position is identified by store room and code together: "A1" in room "0001" and "A1" in
    // room "0002" are two rows. Both columns must therefore stay at the front of the list.
    l.keyColumns = 2;
    l.heading = ImportHeadingPlain();
    l.check = [](const TImportRow &row, QStringList &problems) {
        Required(row, 1, QStringLiteral("仓库编码"), problems);
        Required(row, 2, QStringLiteral("仓位编码"), problems);
        // Comes on top of the length check against the schema, which knows only the width of the
        // archive's own column. An empty code is left to Required.
        if (const QString refusal = PositionCodeRefusal(row.Trimmed(2)); !refusal.isEmpty())
            problems << Row(row) + refusal;
    };
    return l;
}

TImportLayout MaterialManImportLayout()
{
    TImportLayout l;
    l.suffix = QStringLiteral("clyda");
    // The third column takes the department code and stores it as read, without looking it up,
    // whereas the grid works with department names.
    l.columns = {
        {QStringLiteral("业务员编码"), QStringLiteral("f_clybm")},
        {QStringLiteral("业务员名称"), QStringLiteral("f_clymc")},
        {QStringLiteral("部门编码"), QStringLiteral("f_bmbm")},
    };
    l.heading = ImportHeadingPlain();
    // The department is not checked here, so a row without one is imported.
    l.check = [](const TImportRow &row, QStringList &problems) {
        Required(row, 1, QStringLiteral("业务员编码"), problems);
        NameRequired(row, QStringLiteral("业务员编码"), QStringLiteral("业务员名称"), problems);
    };
    return l;
}

TImportLayout SupplierImportLayout()
{
    TImportLayout l;
    l.suffix = QStringLiteral("gysda");
    // Only the last two columns have a substitute for an empty cell. The columns from the third to
    // the one before these two have no rule in check, so just the type and length of their target
    // columns limit them.
    l.columns = {
        {QStringLiteral("供应商编码"), QStringLiteral("f_gysbm")},
        {QStringLiteral("供应商名称"), QStringLiteral("f_gysmc")},
        {QStringLiteral("助记符"), QStringLiteral("f_zjf")},
        {QStringLiteral("供应商类别"), QStringLiteral("f_gyslb")},
        {QStringLiteral("注册资金"), QStringLiteral("f_zczj")},
        {QStringLiteral("资信材料"), QStringLiteral("f_zxcl")},
        {QStringLiteral("邮政编码"), QStringLiteral("f_yzbm")},
        {QStringLiteral("地址"), QStringLiteral("f_dz")},
        {QStringLiteral("电话"), QStringLiteral("f_dh")},
        {QStringLiteral("传真"), QStringLiteral("f_cz")},
        {QStringLiteral("网址"), QStringLiteral("f_http")},
        {QStringLiteral("EMail"), QStringLiteral("f_email")},
        {QStringLiteral("开户行"), QStringLiteral("f_khh")},
        {QStringLiteral("账号"), QStringLiteral("f_zh")},
        {QStringLiteral("税号"), QStringLiteral("f_sh")},
        {QStringLiteral("法人"), QStringLiteral("f_fr")},
        {QStringLiteral("联系人"), QStringLiteral("f_lxr")},
        {QStringLiteral("省内外"), QStringLiteral("f_snw")},
        {QStringLiteral("供应商类型"), QStringLiteral("f_gyslx")},
        {QStringLiteral("级别"), QStringLiteral("f_jb"), true, QStringLiteral("1")},
        {QStringLiteral("末级否"), QStringLiteral("f_mj"), true, QStringLiteral("1")},
    };
    l.heading = ImportHeadingLevels();
    // Shared between prepare and check as in the department layout, but filled from the levels
    // under "GYSJB".
    auto levels = std::make_shared<TCodeLevels>();
    l.prepare = [levels]() -> QString {
        *levels = TCodeLevels::Read(QStringLiteral("GYSJB"));
        return levels->IsEmpty() ? QStringLiteral("商品供应商级别长度未定义！") : QString();
    };
    // Lines for one row come in a fixed order: missing code, code outside the levels, missing
    // name.
    l.check = [levels](const TImportRow &row, QStringList &problems) {
        const QString code = row.Trimmed(1);
        Required(row, 1, QStringLiteral("供应商编码"), problems);
        if (levels->LevelOf(code) == 0)
            problems << Row(row) + QStringLiteral("供应商编码:") + QuotedCell(code) +
                            QStringLiteral("不符合编码级别定义");
        NameRequired(row, QStringLiteral("供应商编码"), QStringLiteral("供应商名称"), problems);
    };
    return l;
}
