#pragma once
// Period restore from the backup archives (fun_PeriodBackup.h).
//
// Three ways: a range of periods (each period's own tables), a range together
// with the environment (the global tables too), and archives only (the master
// data of one archive into the current period). A restore is one transaction
// on DM.g_conn, the drops and creations of tables included: it restores all
// its periods or, on any failure, leaves the database as it was. It holds the
// period lock exclusively (fun_CurrentPeriod.h), so other workstations' saves
// wait for it, and is refused, changing nothing, when this workstation's
// period is no longer the current one (it takes the current one then).
//
// Every archive is checked before a table of it is touched: its manifest
// header and data version, every table name against the schema's allow-list
// (and against the archive's period), every member it names, and every value
// of the tables it loads against its column's width in the schema (a longer
// one refuses it by table, field and, in a bill's lines, bill and line). A
// restored table holds exactly the archive's rows, columns matched by name.
//
// GUI-free; failures come back as texts for the operator.
#include "fun_PeriodBackup.h"

#include <QString>
#include <QStringList>

struct TRestoreRun
{
    bool ok = false;
    QString message; // why it failed, for the operator
};

// The periods from start to end (BuildPeriodRange) where, in the years before
// the end's, the numbers run up to the highest period with an archive in folder.
QStringList BuildRestorePeriodList(const QString &start, const QString &end, const QString &folder,
                                   QString *message, TRangeField *field = nullptr);

// Restores the periods from their archives folder/P.Vrx, in order. The
// current period is rebuilt whole (its tables and the global tables dropped,
// created and filled); another period with the environment gets its tables
// filled and the global tables rebuilt; another period without it only its
// own tables. After the commit the current period is the last period restored
// whole or with the environment, whose system parameters are then loaded.
TRestoreRun RestorePeriods(const QStringList &periods, const QString &folder, bool withEnvironment,
                           const TSafekeepingProgress &progress = {});

// The master-data tables ("...da" and the kit contents) of one archive into
// the current period, and the coding levels of its system parameters. The
// current period stays.
TRestoreRun RestoreArchives(const QString &archiveFile, const TSafekeepingProgress &progress = {});
