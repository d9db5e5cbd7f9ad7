#pragma once
// The comparison of counted with book stock: the differences _pdsy of a count
// date and store room rebuilt from the live stocktaking sheet lines _clpd and
// the book-stock snapshot _pdxz of the current period, and the input checks
// it shares with the conversion of the differences.
#include <QString>

#include <functional>

// Rows done of rows to do, reported as the work advances.
using TStocktakingProgress = std::function<void(qint64 done, qint64 total)>;

// The inputs of a comparison or a conversion, in the order they are checked.
enum class TStocktakingInput
{
    Ok,
    EmptyDate,  // "盘点日期不能为空"
    EmptyStore, // "仓库不能为空"
    StoreScope, // outside the signed-on operator's store rooms
    BadDate,    // no date "yyyy.mm.dd", or outside the current period up to today
};
// Checks the window's texts; on Ok countDate receives the date as YYYYMMDD.
TStocktakingInput CheckStocktakingInput(const QString &dateText, const QString &storeCode,
                                        QString *countDate);
QString StocktakingInputMessage(TStocktakingInput check);

// The material prefix as a condition on column ("" for all materials), its
// pattern appended to params.
QString MaterialPrefixSql(const QString &column, const QString &prefix, QVariantList &params);

struct TStockCheckResult
{
    enum TStatus
    {
        Done,
        AlreadyOpening, // differences of the date already went into the opening stock
        Failed,         // a database error; nothing changed
    };
    TStatus status = Failed;
    QString error; // the database's text of a failure
    qint64 rows = 0; // difference rows written
};

inline const QString kStockCheckOpeningMessage =
    QStringLiteral("该日期的盘点差异已结转到期初，不能重新核对");
inline const QString kStockCheckFailedMessage = QStringLiteral("盘点核对失败：%1");

// Rebuilds the differences of countDate (YYYYMMDD) and storeCode, of the
// materials whose code starts with prefix (empty: all), made by
// g_sOperatorCode, in one transaction on DM.g_conn: the old rows are removed
// whatever their converted flags, then one row per key (date, store room,
// material, position and, under batch accounting, batch) gets the sums of the
// counted lines and of the snapshot rows. Without batch accounting the batches
// of a material and position add up in one row keeping the batch met first
// (sheet lines in bill and line order before snapshot rows). The unit price is
// that of the first counted line, else the book unit price. Refused, nothing
// changed, when a row to rebuild was converted into the opening stock.
TStockCheckResult BuildStocktakingDifferences(const QString &countDate, const QString &storeCode,
                                              const QString &prefix,
                                              const TStocktakingProgress &progress = {});
