/*
 * Carries a worksheet import from the operator's choices to the closing message: import mode, then
 * file, then reading into a TWorksheet, then importing its rows. Each stage needs the result of
 * the one before, and a cancelled file dialog, a read error or a refused or failed import ends the
 * run with false. The registration at the end ties this run to archive windows by class name, and
 * the bool it returns tells the window whether to reload.
 */
#include "gui_ExcelImport.h"

#include "gui_WaitCursor.h"
#include "Worksheet.h"
#include "frm_ImportCondition.h"
#include "gui_CodeTreeArchive.h"
#include "fun_ImportLayouts.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_DialogRunner.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressDialog>

bool RunExcelImport(QWidget *owner, const TImportLayout &layout, const QString &fileDialogTitle)
{
    TImportMode mode = TImportMode::Skip;
    {
        TfrmImportCondition condition(owner);
        if (ExecDialog(&condition) == QDialog::Accepted)
            mode = condition.Mode();
    }
    QString path;
    {
        QFileDialog files(owner, fileDialogTitle, QString(),
                          QStringLiteral("Excel File(*.xlsx *.xls)"));
        files.setObjectName(kImportFileDialogName);
        // Qt's own dialog is an ordinary widget that can be found by its object name, which a
        // native one would not offer.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setFileMode(QFileDialog::ExistingFile);
        files.setDefaultSuffix(QStringLiteral("xlsx"));
        if (ExecDialog(&files) != QDialog::Accepted || files.selectedFiles().isEmpty())
            return false;
        path = files.selectedFiles().first();
    }
    // Lets the windows under the closed dialog repaint before the reading starts.
    QCoreApplication::processEvents();

    TImportResult result;
    {
        // Spans reading and importing and ends before the result messages further down.
        TWaitCursor wait;
        TWorksheet sheet;
        // The reader runs in its own process; the window stays drawn and the
        // operator can stop a long read.
        QString error;
        {
            QProgressDialog reading(QStringLiteral("正在读取Excel文件……"), QStringLiteral("取消"), 0, 0, owner);
            reading.setObjectName(QStringLiteral("ReadProgress"));
            reading.setWindowModality(Qt::WindowModal);
            reading.setMinimumDuration(0);
            // Stops the show timer that the constructor started. The callback shows the dialog
            // itself once 400 ms have passed, so a quick read does not flash it.
            reading.reset();
            QElapsedTimer clock;
            clock.start();
            error = ReadWorksheet(path, sheet, {}, [&](int rows) {
                if (!reading.isVisible() && clock.elapsed() >= 400)
                    reading.show();
                reading.setLabelText(QStringLiteral("正在读取Excel文件……已读%1行").arg(rows));
                QCoreApplication::processEvents();
                return !reading.wasCanceled();
            });
        }
        if (!error.isEmpty()) {
            Prompt::Message(error, QStringLiteral("提示"), Prompt::Icon::Warning);
            return false;
        }
        // Without a cancel text there is no cancel button: unlike the reading, the import cannot
        // be stopped from here.
        QProgressDialog progress(QStringLiteral("正在导入……"), QString(), 0, 0, owner);
        progress.setObjectName(QStringLiteral("ImportProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        // The maximum comes first because the dialog starts with the range 0 to 0. For a
        // window-modal dialog setValue also processes events, which keeps it painted.
        result = ImportWorksheet(sheet, layout, mode, [&](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
        });
    }
    switch (result.status) {
    case TImportResult::TStatus::Refused:
        Prompt::Message(result.text, result.title, Prompt::Icon::Information);
        return false;
    case TImportResult::TStatus::Failed:
        Prompt::Message(result.text, result.title, Prompt::Icon::Error);
        return false;
    case TImportResult::TStatus::Done:
        break;
    }
    return true;
}

void RegisterArchiveImports()
{
    // The key must equal the windowClass of the archive's TCodeTreeTexts. The layout is built
    // inside the lambda, so anew for each run.
    SetArchiveImport(QStringLiteral("TfrmMaterialArchives"), [](QWidget *window) {
        return RunExcelImport(window, MaterialImportLayout(), QStringLiteral("Excel选择"));
    });
    SetArchiveImport(QStringLiteral("TfrmDepartmentArchives"), [](QWidget *window) {
        return RunExcelImport(window, DepartmentImportLayout());
    });
    SetArchiveImport(QStringLiteral("TfrmGoodsSupplierArchives"), [](QWidget *window) {
        return RunExcelImport(window, SupplierImportLayout());
    });
}
