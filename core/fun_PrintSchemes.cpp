#include "fun_PrintSchemes.h"

#include "OrvaneZip.h"
#include "RecordSetFile.h"
#include "WorkFolder.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QFileInfo>

TBillPrintFeatures CurrentBillPrintFeatures()
{
    return TBillPrintFeatures{g_bBatchAccounting, g_bPositionManagement};
}

const QStringList &BillSchemeTables()
{
    static const QStringList tables{QStringLiteral("tbPrnCell"), QStringLiteral("tbPrnFormCol"),
                                    QStringLiteral("tbPrnLabel"), QStringLiteral("tbPrnLine"),
                                    QStringLiteral("tbPrnProject")};
    return tables;
}

void ImportDefaultPrintSchemes()
{
    const QString archive = QDir::current().filePath(QStringLiteral("OrvaneCK"));
    if (!QFileInfo::exists(archive + QStringLiteral(".Vrx")))
        return;

    // A folder of this call's own: files left behind by another run, or put
    // there by someone else, can never be taken for the archive's; one a
    // killed run left is removed by the next.
    TWorkFolder work(QStringLiteral("pellam-default-schemes"));
    if (!work.isValid())
        throw EDatabaseError(QStringLiteral("无法创建临时文件夹：%1").arg(work.errorString()));
    if (const TFileResult r = OrvaneUnZip(archive, work.path(), QString(), kVrxOverwrite); !r)
        throw EDatabaseError(r.error);

    for (const QString &table : BillSchemeTables()) {
        const TFileResult r =
            RecordSetFile::ReplaceTable(DM.g_conn, table, work.filePath(table));
        if (!r)
            throw EDatabaseError(r.error);
    }
}
