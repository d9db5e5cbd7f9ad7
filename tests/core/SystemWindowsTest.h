#pragma once
// The fixture of the suites that drive the system windows (operators and
// rights, parameters and coding levels): dialogs answered by scripts, the
// core launchers and system windows registered, and before each test a new
// database with operator "000" signed on.
#include "TestDatabase.h"

#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_SystemWindowsI.h"
#include "var_GlobeUnit.h"

#include <QtTest>

inline int Count(const QString &sql, const QVariantList &params = {})
{
    return SelectValue(sql, params).toInt();
}

// Inserts a row of a period table with the given values; the other
// columns that need a value get one of their type.
inline void InsertRow(const QString &period, const QString &suffix, const QVariantMap &values)
{
    const TTableDef *def = FindPeriodTableDef(suffix);
    QStringList names, marks;
    QVariantList params;
    for (const TColumnDef &c : def->columns) {
        const auto given = std::find_if(values.keyBegin(), values.keyEnd(), [&](const QString &k) {
            return k.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (given == values.keyEnd() && (c.nullable || !c.defaultSql.isEmpty()))
            continue;
        names << c.name;
        marks << "?";
        params << (given != values.keyEnd()       ? values.value(*given)
                   : c.type.startsWith("varchar") ? QVariant("1")
                                                  : QVariant(1));
    }
    ExecSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(PeriodTable(period, suffix), names.join(','), marks.join(',')),
            params);
}

class TSystemWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DialogRunner::SetScripted(true);
        RegisterCoreLaunchers();
        RegisterSystemWindowsI();
    }
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        g_sOperatorCode = "000";
        g_sOperatorName = "管理员";
        Prompt::ClearShown();
        DialogRunner::Clear();
    }
    void cleanupTestCase()
    {
        DialogRunner::SetScripted(false);
        TestDatabase::CloseAndDrop();
    }
};
