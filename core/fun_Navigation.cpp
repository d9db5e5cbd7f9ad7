/*
 * Keeps a fixed table that ties each command number to a launcher name, a right code and a
 * caption, and answers lookups in it. A command arrives as text, NavCommandNumber turns it into an
 * integer and FindNavCommand looks that integer up. Text that is no number therefore ends in an
 * exception, an unknown number in nullptr.
 */
#include "fun_Navigation.h"

#include "fun_Public.h"

const std::vector<TNavCommandDef> &NavigationCommands()
{
    // Built on the first call and constant afterwards, so the pointers FindNavCommand returns stay
    // valid while the program runs.
    static const std::vector<TNavCommandDef> rows = {
        {11, "OpenInputInStore", "020101", "入库单"},
        {12, "OpenOutputInStore", "020201", "出库单"},
        {13, "OpenMoveInStore", "020301", "移库单"},
        {21, "OpenInDecreaseInStore", "030101", "损溢单"},
        {22, "OpenMaterialInventory", "030203", "盘点表录入"},
        {23, "OpenCheckInventory", "030206", "盘点核对"},
        {24, "OpenInventoryMoveProLoss", "030208", "自动调整损溢"},
        {25, "OpenStocktakingProfitAndLossSearch", "030207", "盘点损溢查询"},
        {26, "OpenStoreSearch", "0303", "库存查询"},
        {27, "OpenGoodsDetailAccount", "0304", "库存明细帐"},
        {31, "OpenJCCStat", "0401", "进出存统计"},
        {32, "OpenDepartGetStat", "0402", "部门出库统计"},
        {33, "OpenBottomStockAmountWarningStat", "0404", "最低库存预警"},
        {34, "OpenQualityAssureTimeWarningStat", "0405", "保质期预警"},
        {41, "OpenMaterialArchives", "050101", "货物档案"},
        {42, "OpenDepartmentArchives", "0503", "部门档案"},
        {43, "OpenStoreRoomArchives", "0504", "仓库档案"},
        {44, "OpenStoreRoomPositionArchives", "0505", "仓位档案"},
        {45, "OpenMaterialManArchives", "0506", "业务员档案"},
        {51, "OpenOpPowerEdit", "0601", "操作员管理"},
        {52, "OpenSysMsg", "0603", "系统参数"},
        {53, "OpenPrintParam", "060501", "单据设计"},
        {54, "OpenDataBackup", "060601", "数据备份"},
        {55, "OpenCarryOver", "0607", "结转下期"},
        {56, "OpenDataRestore", "060602", "数据恢复"},
        {kNavExit, "", "", "退出系统"},
    };
    return rows;
}

const TNavCommandDef *FindNavCommand(int number)
{
    for (const TNavCommandDef &c : NavigationCommands())
        if (c.number == number)
            return &c;
    // The exit is a row of its own and never ends here: 61 yields a row with an empty launcher.
    return nullptr;
}

int NavCommandNumber(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are accepted, so " 21 " gives 21; empty text fails and throws.
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return n;
}
