#pragma once
// The conversion of stocktaking differences (_pdsy of the current period)
// into automatic profit/loss bills, saved and posted through the profit/loss
// bill kind, or into corrections of the opening stock. Each conversion is one
// transaction on DM.g_conn: a failure leaves everything as it was.
#include "fun_StockCheck.h"

#include <QString>
#include <QStringList>

struct TStockAdjustResult
{
    enum TStatus
    {
        Done,
        NoRows, // no unconverted difference row was selected; nothing changed
        Failed, // a database error; nothing changed
    };
    TStatus status = Failed;
    QString error;        // the database's text of a failure
    qint64 lines = 0;     // differences converted
    QString firstBillNo;  // the automatic bills written (profit/loss only)
    QString lastBillNo;
    int bills = 0;
    // The differences left unconverted because a profit/loss line or a
    // totals row cannot hold them, each as the operator is told of it
    // (RefusedDifferenceText); they keep their flag 0.
    QStringList refused;
};

inline const QString kStockAdjustNoRowsMessage =
    QStringLiteral("盘点损溢表内无符合调整条件的记录");
inline const QString kStockAdjustFailedMessage = QStringLiteral("盘点调整失败：%1");

// What the operator is told of a difference left unconverted: its material,
// its position and why, "货物M1在仓位…的盘点差异不能转换：仓位编码长于12个字符".
QString RefusedDifferenceText(const QString &material, const QString &position,
                              const QString &why);
// The message of a finished conversion: "盘点调整完毕", then the refused
// differences (the first kShownRefusals of them, and how many there were).
constexpr int kShownRefusals = 10;
QString StockAdjustDoneMessage(const TStockAdjustResult &result);

// The rows-per-bill text: a whole number of at least 1 in rowsPerBill, else
// the message to show.
QString CheckRowsPerBill(const QString &text, int *rowsPerBill);

// The remark of an automatic line and its type in _clsy.
inline const QString kAutoLineRemark = QStringLiteral("由盘点损溢表转");
constexpr int kAutoLineType = 9;

// "转本期损溢": the unconverted differences of countDate and storeCode (and
// materials starting with prefix; empty: all) become profit/loss lines of
// type 9, rowsPerBill lines to a bill, saved and posted through the
// profit/loss kind. The earlier automatic lines of the date and store room
// (of the prefix's materials only, when one is given) are taken back first:
// their bills are reversed and marked deleted, and the lines of such a bill
// outside the prefix written again under its number. The first number is
// the one the profit/loss counter proposes (CounterBillNo), past every live
// profit/loss bill number; afterwards the counter proposes the number after
// the last bill written (unchanged when none was). Every selected row is flagged
// converted (method 0). A difference is posted exactly as counted minus
// book, quantity and amount, so the book equals the count afterwards; a
// quantity difference within the rounding noise of the book's sums is none.
// A difference whose automatic line the profit/loss kind cannot hold (a
// position longer than the bill lines take, from a sheet saved before they
// were held to it: WideLineValue) is neither written nor flagged, and told
// in refused; the run converts the others. Both conversions do so.
TStockAdjustResult ConvertDifferencesToProfitLoss(int rowsPerBill, const QString &countDate,
                                                  const QString &storeCode, const QString &prefix,
                                                  const TStocktakingProgress &progress = {});

// "转期初库存": every unconverted difference is added to the opening columns
// of _clyhj and _clypc and its row flagged converted (method 1).
TStockAdjustResult ConvertDifferencesToOpeningStock(const QString &countDate,
                                                    const QString &storeCode,
                                                    const QString &prefix,
                                                    const TStocktakingProgress &progress = {});

// The material's base unit f_jldw1 in the current period's _clda; empty when
// the material is missing.
QString GetMaterialBaseUnit(const QString &materialCode);
