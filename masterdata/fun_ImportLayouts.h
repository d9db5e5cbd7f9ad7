#pragma once
// The worksheet layouts of the master-data imports: the columns of each
// archive's worksheet, its checks and its messages, on the import engine.
#include "fun_ExcelImport.h"

TImportLayout MaterialImportLayout();
TImportLayout DepartmentImportLayout();
TImportLayout StoreRoomImportLayout();
TImportLayout StoreRoomPositionImportLayout();
TImportLayout MaterialManImportLayout();
TImportLayout SupplierImportLayout();

// The headings of the problem message: archives with level codes, the others.
QString ImportHeadingLevels();
QString ImportHeadingPlain();
