/*
 * Turns the operator's ticks and dates into the strings BuildPackage takes; nothing is kept
 * between calls.
 */
#include "fun_HandSetup.h"

#include "cls_Com.h"

#include <QDir>

QString HandDownloadItems(const THandDownload &choice)
{
    const std::pair<bool, const char *> items[] = {{choice.outLines, "clck"},
                                                   {choice.inLines, "clrk"},
                                                   {choice.profitLoss, "clsy"},
                                                   {choice.dayTotals, "clrhj"},
                                                   {choice.periodTotals, "clyhj"}};
    QString list;
    // With outLines and dayTotals ticked the result is "clck;clrhj;". With nothing ticked it is
    // empty and goes to BuildPackage like that.
    for (const auto &[ticked, item] : items)
        if (ticked)
            list += QLatin1String(item) + u';';
    return list;
}

TFileResult RunHandDownload(const THandDownload &choice, const QString &tableFolder, const QString &folder,
                            const TPackageProgress &progress)
{
    // The capital MM is the month; mm would be read as minutes. 5 March 2024 becomes "20240305".
    const QString format = QStringLiteral("yyyyMMdd");
    // cleanPath drops a trailing separator, as the package expects its folder.
    return BuildPackage(choice.start.toString(format), choice.end.toString(format), HandDownloadItems(choice),
                        kBranchItems, tableFolder, QDir::cleanPath(folder), progress);
}
