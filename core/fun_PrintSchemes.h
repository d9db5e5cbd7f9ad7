#pragma once
// The bill print schemes a new database starts with, and the features that
// shape the default one.
#include "PrintSchemes.h"

#include <QStringList>

// The features of the system parameters as they stand: batch accounting and
// position management decide whether the default bill layout has batch and
// position columns.
TBillPrintFeatures CurrentBillPrintFeatures();

// The layout tables of the bill print schemes, in the order they are loaded.
const QStringList &BillSchemeTables();

// Loads the default bill print schemes from "OrvaneCK.Vrx" in the current
// working folder: each of BillSchemeTables() whose file in the archive holds
// rows gets exactly those rows; a file without rows leaves its table alone.
// No archive: nothing happens. Runs on DM.g_conn inside the caller's
// transaction; an archive that cannot be unpacked, a member that is missing or
// bad, or a refused row throws EDatabaseError, so the caller rolls back.
void ImportDefaultPrintSchemes();
