#pragma once
// The bill browsers' data module: the data set on which the bill classes run
// their bill-number navigation. One instance serves every browser; the
// queries keep nothing between calls, so sharing it changes no result.
#include "cls_DataSet.h"

#include <QString>

class TDMinput
{
public:
    // Navigation queries run here: closed, given new SQL, opened, closed again.
    TDataSet ADSinput;
};

extern TDMinput DMinput;

enum TBillNoSeek
{
    bsFirst, // the smallest number in range
    bsLast,  // the greatest number in range
    bsPrior, // the greatest number below the current one, in range
    bsNext,  // the smallest number above the current one, in range
};

// One navigation query over the live rows of tb + period + suffix whose date
// column lies within [lowerDate, upperDate] and whose store-room code starts
// with storeFilter ("%" and "_" match themselves; empty: every store room).
// Bill numbers follow the order of GetMaxBillNo (CompareBillNo). Returns the
// bill number, empty when there is none. Throws EDatabaseError.
QString NavigateBillNo(TBillNoSeek seek, const QString &period, const QString &tableSuffix,
                       const QString &dateColumn, const QString &current, const QString &lowerDate,
                       const QString &upperDate, const QString &storeFilter,
                       const QString &storeColumn = QStringLiteral("f_ckbm"));
