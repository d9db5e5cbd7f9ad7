/*
 * Fills a test database that is already open on period 200301 and makes 200303 the current period.
 * Build creates the tables of the two later periods, then the archives, then one stock-in row for
 * each entry of kLines, all in one transaction. AddMany adds to the tables of 200303, so it has to
 * come after Build.
 */
#pragma once
// Three periods (200301, 200302 closed; 200303 open) with stock-in lines in
// each, departments, store rooms and a deleted and a reversing line: the
// fixture of the query suites.
#include "TestDatabase.h"

#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "var_GlobeUnit.h"

#include <QtTest>

namespace QueryFixture {

// One stock-in line: period, bill, line, date, department, store, amount,
// remark, deleted flag.
struct TLine
{
    const char *period, *bill;
    int line;
    const char *date, *department, *store;
    double amount;
    const char *remark, *deleted;
};

// The remarks are made for searches: taken as an unescaped LIKE pattern, 50%_off would also match
// 50xxoff. The line of -5 is the reversing one, and bill 5 carries the deleted flag.
inline const TLine kLines[] = {
    {"200301", "1", 0, "20030110", "01", "01", 10, "abc", "0"},
    {"200301", "1", 1, "20030110", "0102", "0101", 20, "x abc y", "0"},
    {"200301", "2", 0, "20030120", "02", "02", 30, "", "0"},
    {"200302", "3", 0, "20030205", "03", "99", 40, "50%_off", "0"},
    {"200302", "4", 0, "20030210", "0405", "01", -5, "", "0"},
    {"200302", "5", 0, "20030215", "05", "03", 60, "", "1"},
    {"200303", "6", 0, "20030301", "06", "0102", 70, "", "0"},
    {"200303", "7", 0, "20030302", "0599", "02", 80, "50xxoff", "0"},
};

inline void Build()
{
    TTransaction t;
    // Period 200301 exists already, so its row is only given its dates; the other two get tables
    // and rows of their own.
    ExecSql("UPDATE tbxtjzq SET f_qsrq = '20030101', f_jsrq = '20030131' WHERE f_jzq = '200301'");
    CreatePeriodTables("200302");
    CreatePeriodTables("200303");
    ExecSql("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq) VALUES ('200302', '20030201', '20030228')");
    ExecSql("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq) VALUES ('200303', '20030301', '99999999')");
    // Archives are kept per period, so stores and the material are repeated in each.
    for (const char *p : {"200301", "200302", "200303"}) {
        for (const char *s : {"01", "0101", "0102", "02", "03", "99"})
            ExecSql(QString("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES (?, ?)")
                        .arg(PeriodTable(p, "ckda")),
                    {s, QStringLiteral("仓库") + s});
        ExecSql(QString("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) VALUES ('A1', '螺丝', '', 1, 1)")
                    .arg(PeriodTable(p, "clda")));
    }
    // The quantity is fixed at 1, so the amount is passed twice, as price and as total.
    for (const TLine &l : kLines)
        ExecSql(QString("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, "
                        "f_cwbm, f_sl, f_dj, f_je, f_bz, f_scbz) "
                        "VALUES (?, ?, 'A1', 'G1', ?, ?, ?, '', 1, ?, ?, ?, ?)")
                    .arg(PeriodTable(l.period, "clrk")),
                {l.date, l.department, l.bill, l.line, l.store, l.amount, l.amount, l.remark,
                 l.deleted});
    t.Commit();
    g_sCurPeriod = "200303";
}

// More lines of one kind in period 200303, enough for a first screen and more.
inline void AddMany(int n)
{
    TTransaction t;
    // The loop counter becomes the line number within bill M, so a second call would repeat the
    // numbers from 0.
    for (int i = 0; i < n; ++i)
        ExecSql(QString("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, "
                        "f_cwbm, f_sl, f_dj, f_je, f_bz, f_scbz) "
                        "VALUES ('20030305', '09', 'A1', 'G1', 'M', ?, '01', '', 1, 1, 1, '', '0')")
                    .arg(PeriodTable("200303", "clrk")),
                {i});
    t.Commit();
}

} // namespace QueryFixture
