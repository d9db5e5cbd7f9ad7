#pragma once
// The worksheet import as a window command: the option dialog (cancel
// imports in skip mode), the file dialog, reading the workbook under the
// wait cursor, the import with its progress, and the messages.
#include "fun_ExcelImport.h"

class QWidget;

// Object name of the file dialog, for the windows' tests.
inline const QString kImportFileDialogName = QStringLiteral("ImportFileDialog");

// True when the import ran through its rows (possibly none): the window then
// refreshes. False when it was cancelled, refused or failed (shown by then).
bool RunExcelImport(QWidget *owner, const TImportLayout &layout,
                    const QString &fileDialogTitle = QStringLiteral("xlsx选择"));

// Connects the import to the "导入" command of the material, department and
// supplier archives; their windows rebuild the levels and reload the tree afterwards.
void RegisterArchiveImports();
