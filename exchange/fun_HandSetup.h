#pragma once
// A branch's package for carrying by hand: the items ticked in its download
// dialog, the dates, and the build into a folder of the operator's choice.
// GUI-free; the window asks for the choice and the folder and shows the outcome.
#include "DataTransferUnit.h"

#include <QDate>

struct THandDownload
{
    bool dayTotals = false;    // 货物日合计
    bool periodTotals = false; // 货物期初
    bool outLines = false;     // 货物出库明细
    bool inLines = false;      // 货物入库明细
    bool profitLoss = false;   // 货物损溢明细
    QDate start;
    QDate end;
};

// The ticked items in the order clck, clrk, clsy, clrhj, clyhj, each followed by ";".
QString HandDownloadItems(const THandDownload &choice);

// Builds folder/SendDataFile.Vrx from the branch's items of the choice,
// writing the tables in tableFolder first.
TFileResult RunHandDownload(const THandDownload &choice, const QString &tableFolder, const QString &folder,
                            const TPackageProgress &progress = {});
