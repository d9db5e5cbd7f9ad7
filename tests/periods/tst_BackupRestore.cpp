/*
 * Tests that write accounting periods and print schemes to .Vrx archives, damage or edit those
 * archives, and read them back into a live test database. The usual path is to fill the tables,
 * make a backup, change the live data, dump the database as text, run a restore and compare the
 * dump or chosen rows. Repack opens an archive between backup and restore, so a test can spoil
 * exactly one thing in it. The tests share one archive folder, the open connection and the global
 * g_sCurPeriod, and init sets the folder and the period up afresh before each test. Order matters
 * within a test: a dump taken before the later changes would prove nothing about a refused
 * restore.
 */
#include "CraftedRecordSet.h"
#include "PeriodFixture.h"
#include "TestRegistry.h"

#include "OrvaneZip.h"
#include "RecordSetFile.h"
#include "fun_CurrentPeriod.h"
#include "fun_PeriodBackup.h"
#include "fun_PeriodRestore.h"
#include "fun_PrintSchemeExchange.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "fun_SysParam.h"
#include "WorkFolder.h"

#include <QScopeGuard>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace PeriodFixture;

namespace {

const QString kCur = QStringLiteral("200312");
// The last two digits number the period within its year and are no calendar month. AddNextPeriod
// opens 200313 on 20040101, so code under test must not read the number as a date.
const QString kNext = QStringLiteral("200313");

// Every byte value, so a blob that loses or changes one shows.
QByteArray AllBytes(int salt)
{
    QByteArray b;
    // The 256 steps cover each byte value exactly once and the salt only rotates them: AllBytes(7)
    // starts at 0x07 and ends at 0x06. Blobs with different salts therefore differ, and a restore
    // that swapped two of them would show.
    for (int i = 0; i < 256; ++i)
        b.append(char((i + salt) & 0xff));
    return b;
}

// The literal keys 1 for the contract type and the template rely on both tables being empty with
// their numbering at its start, so this can be called only once per opened database. After the
// delete two contracts are left, 甲方0 and 甲方2.
void InsertContracts()
{
    ExecSql(QStringLiteral(
        "INSERT INTO tb_ContractType (ct_ContractTypeName) VALUES ('采购'), ('维修')"));
    ExecSql(QStringLiteral("INSERT INTO tb_Template (t_ContractTypeID, t_TemplateName, "
                           "t_PaperWidth, t_Template) VALUES (1, '模板一', 210.5, ?)"),
            {AllBytes(7)});
    for (int i = 0; i < 3; ++i)
        ExecSql(QStringLiteral("INSERT INTO tb_Contract (c_TemplateID, c_J, c_Y, c_Date, c_Locked, "
                               "c_BeingEdit, c_EditPerson, c_Detail) VALUES (1, ?, '乙方', "
                               "'20031205', '0', '0', NULL, ?)"),
                {QStringLiteral("甲方%1").arg(i), AllBytes(i)});
    // A gap in the keys: a restore must keep the saved keys, not renumber.
    ExecSql(QStringLiteral("DELETE FROM tb_Contract WHERE c_J = '甲方1'"));
}

// Each contract's blob is prefixed with its key, so a restore that renumbers the contracts changes
// the list even when the blobs themselves are intact. Ordering by key makes two calls comparable.
QList<QByteArray> Blobs()
{
    QList<QByteArray> out;
    QSqlQuery q =
        ExecSql(QStringLiteral("SELECT c_pkid, c_Detail FROM tb_Contract ORDER BY c_pkid"));
    while (q.next())
        out << q.value(0).toByteArray() + ':' + q.value(1).toByteArray();
    q = ExecSql(QStringLiteral("SELECT t_Template FROM tb_Template"));
    while (q.next())
        out << q.value(0).toByteArray();
    return out;
}

// A second period after the current one, as a carry-over leaves it, with the
// current period still 200312.
void AddNextPeriod()
{
    // The closed end date, the new period row and its material are committed together. DQYWQ and
    // g_sCurPeriod are left alone; a test that needs the new period as the current one calls
    // MakeCurrent afterwards.
    TTransaction t;
    CreatePeriodTables(kNext);
    ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_jsrq = '20031231' WHERE f_jzq = ?"), {kCur});
    ExecSql(QStringLiteral("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq, f_bz) VALUES (?, "
                           "'20040101', '99999999', '')"),
            {kNext});
    ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) VALUES "
                           "('N1', 'N1名', '', 1, 1)")
                .arg(PeriodTable(kNext, "clda")));
    t.Commit();
}

// The current period lives twice, in the system parameter DQYWQ and in this process's
// g_sCurPeriod, and both must agree for ordinary work. The test for an outdated workstation sets
// only the parameter, to make them differ on purpose.
void MakeCurrent(const QString &period)
{
    SetSysParam(QStringLiteral("DQYWQ"), period);
    g_sCurPeriod = period;
}

QString ArchiveOf(const QString &folder, const QString &period)
{
    return QDir(folder).filePath(period + QStringLiteral(".Vrx"));
}

// Unpacks an archive, lets edit change its files, and packs it again in place.
void Repack(const QString &archive, const std::function<void(const QDir &)> &edit)
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QVERIFY(UnpackVrxFile(archive, work.path(), kVrxOverwrite, kVrxMaxUnpackedBytes));
    edit(QDir(work.path()));
    QString base = archive;
    // OrvaneZip is given the path without its extension, so the four characters of ".Vrx" come off
    // first: ".../200312.Vrx" becomes ".../200312". The new archive then takes the place of the
    // old one.
    base.chop(4);
    const TFileResult r = OrvaneZip(work.path(), base);
    // A failed check in this helper leaves only the helper. The test is marked as failed, but its
    // own body goes on with the archive as it then is.
    QVERIFY2(r, qPrintable(r.error));
}

// A member's path, its name matched without case as the databases spell it.
QString MemberPath(const QDir &d, const QString &table)
{
    for (const QString &name : d.entryList(QDir::Files))
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return d.filePath(name);
    // With no match the name comes back as asked for. The path then leads to no file, and the
    // caller's own read or removal reports that.
    return d.filePath(table);
}

QStringList ListLines(const QString &file)
{
    QStringList lines;
    ReadListFile(file, &lines);
    return lines;
}

void WriteLines(const QString &file, const QStringList &lines)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each line ends in CR LF, the last one too: the lines a and b are written as "a\r\nb\r\n", in
    // UTF-8 because the scheme lists have Chinese names.
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

QByteArray ReadAll(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened gives the same empty array as an empty file. Tests that compare
    // with an earlier reading still notice a lost archive, because that reading was not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Dates a file or folder two hours back, as a run killed long ago left it.
void MakeOld(const QString &path)
{
    // The two entries are the access and the modification time, both 7200 seconds back. Adding an
    // entry to a folder renews its modification time, so a folder has to be filled before it is
    // dated.
    const timeval times[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    QCOMPARE(::utimes(QFile::encodeName(path).constData(), times), 0);
}

// The most memory the process has held so far, in MiB.
long PeakMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, hence the division. It is a high-water mark that never falls,
    // so it also counts what earlier tests in the same process held.
    return usage.ru_maxrss / 1024;
}

// One row of a print table, every column filled from n.
void InsertPrintRow(const QString &table, int n)
{
    // The columns come from the schema definition, so a column added there is filled without a
    // change here. For n = 2 a varchar gets '2', an int 2 and any other type 2.25; the quarter is
    // exact in binary and shows when a fraction is cut off. A table name that matches no
    // definition inserts nothing.
    for (const TTableDef &d : PrintTableDefs()) {
        if (d.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        QStringList names, marks;
        QVariantList values;
        for (const TColumnDef &c : d.columns) {
            names << c.name;
            marks << QStringLiteral("?");
            if (c.type.startsWith(QLatin1String("varchar")))
                values << QStringLiteral("%1").arg(n);
            else if (c.type == u"int")
                values << n;
            else
                values << n + 0.25;
        }
        ExecSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(d.name, names.join(u','), marks.join(u',')),
                values);
    }
}

QStringList DumpTables(const QStringList &tables)
{
    QStringList out;
    for (const QString &t : tables) {
        // Rows gives the records joined by semicolons in whatever order the database returns them.
        // Splitting and sorting makes the dump independent of that order, which may change when a
        // table is deleted and loaded again. Values in these tables must not contain a semicolon
        // themselves.
        QStringList rows = Rows(QStringLiteral("SELECT * FROM %1").arg(t)).split(u';');
        rows.sort();
        out << t + u'=' + rows.join(u';');
    }
    return out;
}

// An exported bill scheme lists these four tables together with the five of kBillLayouts, nine in
// all, but an import loads only the layouts. The lists are kept apart so that a test can expect
// the layouts to change and the dictionary to stay.
const QStringList kDictionary = {"tbPrnSourceName", "tbPrnInv", "tbPrnCellData", "tbPrnFormData"};
const QStringList kBillLayouts = {"tbPrnProject", "tbPrnCell", "tbPrnFormCol", "tbPrnLine",
                                  "tbPrnLabel"};
const QStringList kReportLayouts = {"tbStdPrnPrj", "tbStdPrnHead", "tbStdPrnFoot", "tbStdPrnCol"};

} // namespace

class tst_BackupRestore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // OpenPeriod answers with an empty string on success, the word "skip" when there is no server
    // to test on, and otherwise the error text. The word has to be tested first, or a machine
    // without a server would report failures instead of skipped tests.
    void init()
    {
        const QString e = OpenPeriod(kCur);
        if (e == QLatin1String("skip"))
            QSKIP("no PostgreSQL server for the tests (PELLAM_TEST_PG_HOST unset)");
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(m_dir.isValid());
        // The folder is removed with all its contents and made again under the same path, because
        // m_dir itself lives as long as the test object. Without this an archive of one test would
        // be found by the next, and backups that are given no question to ask would meet existing
        // files.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }
    void cleanup() { SetTestNow(QDateTime()); }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void periodRanges_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // This value stands in for the period list of 2003, so a row can give that year any number
        // of periods without touching the database.
        QTest::addColumn<int>("last2003"); // the highest period number of 2003
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");
        const QString reversed = QStringLiteral("起始业务期大于终止业务期！\r\n请重新选择！");
        QTest::newRow("across a year") << "200311"
                                       << "200402" << 12 << "200311,200312,200401,200402"
                                       << "";
        // 2003 runs to 13 here, so the range passes through 200313 before it goes on to 200401. A
        // fixed limit of twelve would lose that period.
        QTest::newRow("thirteen periods") << "200312"
                                          << "200401" << 13 << "200312,200313,200401"
                                          << "";
        // With only two periods in 2003 the range steps from 200302 straight to 200401 and does
        // not invent 200303 to 200312.
        QTest::newRow("a short year") << "200301"
                                      << "200402" << 2 << "200301,200302,200401,200402"
                                      << "";
        // The year reports no period at all, yet the start the user typed stays in the range. It
        // is left to the backup itself to find that the period does not exist.
        QTest::newRow("a year without periods") << "200302"
                                                << "200401" << 0 << "200302,200401"
                                                << "";
        QTest::newRow("one year") << "200302"
                                  << "200304" << 12 << "200302,200303,200304"
                                  << "";
        QTest::newRow("reversed") << "200402"
                                  << "200311" << 12 << "" << reversed;
        QTest::newRow("reversed in a year") << "200305"
                                            << "200304" << 12 << "" << reversed;
        QTest::newRow("short end") << "200311"
                                   << "20031" << 12 << ""
                                   << "输入的终止期不对，请检查！";
        QTest::newRow("period 00") << "200300"
                                   << "200302" << 12 << ""
                                   << "输入的起始期不对，请检查！";
    }
    void periodRanges()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, last2003);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        QString text;
        // Years other than 2003 report 0 as their highest period. The rows ending in 200402 still
        // expect 200401 and 200402, so the last year must be bounded by the end of the range and
        // not by this callback.
        const QStringList periods = BuildPeriodRange(
            start, end, [&](int year) { return year == 2003 ? last2003 : 0; }, &text);
        QCOMPARE(periods.join(u','), expected);
        QCOMPARE(text, message);
    }

    // The range follows the period list; a missing period in the middle ends
    // the backup there and keeps the archives written before it.
    void backupRangeInOrderUntilAMissingPeriod()
    {
        // 200401 is left out of the period list on purpose while 200402 is in it. The list that is
        // built still contains 200401, since it counts through the numbers of a year, and the
        // backup is where the gap is noticed.
        ExecSql(QStringLiteral("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq, f_bz) VALUES "
                               "('200311', '20031101', '20031130', ''), "
                               "('200402', '20040201', '20040229', '')"));
        QString message;
        const QStringList periods = BuildBackupPeriodList("200311", "200402", &message);
        QCOMPARE(periods, QStringList({"200311", "200312", "200401", "200402"}));

        QStringList order;
        // A finished archive reports 100 percent once, so the entries collected here count the
        // archives completed. A third entry would mean that the run went on beyond the gap.
        const TBackupRun run = BackupPeriods(periods, m_dir.path(), {}, [&](int percent) {
            if (percent == 100)
                order << QStringLiteral("done");
        });
        QCOMPARE(run.saved, 2);
        QCOMPARE(run.message, QStringLiteral("期：200401不存在，请检查"));
        QCOMPARE(order.size(), 2);
        QVERIFY(QFileInfo::exists(ArchiveOf(m_dir.path(), "200311")));
        QVERIFY(QFileInfo::exists(ArchiveOf(m_dir.path(), "200312")));
        // 200402 does exist in the period list, so the absence of its archive shows that the run
        // stopped at 200401 and did not merely skip it.
        QVERIFY(!QFileInfo::exists(ArchiveOf(m_dir.path(), "200402")));
        // Nothing but the archives in the folder.
        QCOMPARE(
            QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({"200311.Vrx", "200312.Vrx"}));

        // The archive of 200311: its manifest, the period list up to it, the
        // system parameters with it as the current period, the live ones unchanged.
        QTemporaryDir out;
        QVERIFY(UnpackVrxFile(ArchiveOf(m_dir.path(), "200311"), out.path(), kVrxOverwrite,
                              kVrxMaxUnpackedBytes));
        const QStringList manifest = ListLines(QDir(out.path()).filePath("200311.Txt"));
        QCOMPARE(manifest.mid(0, 2), QStringList({kBackupMark, g_sProgramVersion}));
        QCOMPARE(manifest.size(), 2 + 4 + 13 + 3); // no table of 200312 in it
        RecordSetFile::TRecordSet set;
        // The manifest line is looked up without case because the databases spell table names
        // differently. The indexOf of a QStringList with a regular expression wants the whole line
        // to match, so a longer name that contains tbxtjzq is not taken.
        QVERIFY(
            RecordSetFile::Read(QDir(out.path())
                                    .filePath(manifest.at(manifest.indexOf(QRegularExpression(
                                        "tbxtjzq", QRegularExpression::CaseInsensitiveOption)))),
                                set));
        // The live list holds 200311, 200312 and 200402 at this point. One saved row means that
        // periods later than the archive's own were cut off.
        QCOMPARE(set.rows.size(), size_t(1));
        QCOMPARE(set.rows[0][set.ColumnIndex("f_jzq")].toString(), QStringLiteral("200311"));
        QVERIFY(
            RecordSetFile::Read(QDir(out.path())
                                    .filePath(manifest.at(manifest.indexOf(QRegularExpression(
                                        "tbsysmsg", QRegularExpression::CaseInsensitiveOption)))),
                                set));
        // The comparison sits inside the loop and would pass unnoticed if no row were named DQYWQ.
        // The flag makes a missing parameter a failure.
        bool found = false;
        for (const QVariantList &row : set.rows)
            if (row[set.ColumnIndex("f_Csmc")].toString() == u"DQYWQ") {
                QCOMPARE(row[set.ColumnIndex("f_Csz")].toString(), QStringLiteral("200311"));
                found = true;
            }
        QVERIFY(found);
        QCOMPARE(GetSysParam("DQYWQ"), kCur);

        // The barcode table goes with its period.
        QVERIFY(QFileInfo::exists(ArchiveOf(m_dir.path(), "200312")));
        // This unpacks over the files of 200311 in the same folder, which the overwrite mode
        // allows. The manifests carry their period in the name, so the one read below is surely
        // that of 200312.
        QVERIFY(UnpackVrxFile(ArchiveOf(m_dir.path(), "200312"), out.path(), kVrxOverwrite,
                              kVrxMaxUnpackedBytes));
        QVERIFY(ListLines(QDir(out.path()).filePath("200312.Txt"))
                    .contains(PeriodTable(kCur, "cltm"), Qt::CaseInsensitive));
    }

    // Another workstation saves while the backup runs: the archive holds all
    // of its rows or none, never the line without its material.
    void backupReadsOneState()
    {
        TFileResult r;
        {
            // The second connection lives in a block of its own because Qt wants every
            // QSqlDatabase copy and query of a connection gone before removeDatabase is called on
            // its name. The result r is declared outside so that it outlives the block.
            QSqlDatabase other = QSqlDatabase::cloneDatabase(DM.g_conn, QStringLiteral("other"));
            QVERIFY(other.open());
            int calls = 0;
            r = BackupPeriod(kCur, m_dir.path(), [&](int) {
                // Only the first progress report writes. It comes while the backup is running, so
                // the three rows are committed under its reading; further calls would insert the
                // same rows again.
                if (calls++ != 0)
                    return;
                QVERIFY(other.transaction());
                QSqlQuery q(other);
                QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) "
                                              "VALUES ('M9', 'M9名', '', 1, 1)")
                                   .arg(CurTable("clda"))));
                QVERIFY(q.exec(
                    QStringLiteral("INSERT INTO tbczyqx (f_CzyBm, f_QxBm) VALUES ('Z', '0101')")));
                QVERIFY(q.exec(QStringLiteral("INSERT INTO tbqx (f_QxBm) VALUES ('9999')")));
                QVERIFY(other.commit());
            });
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QVERIFY2(r, qPrintable(r.error));
        // The other workstation's rows must really have arrived in the live database. If its
        // commit had failed, their absence from the archive would prove nothing.
        QCOMPARE(Rows("SELECT COUNT(*) FROM tbczyqx WHERE f_CzyBm = 'Z'"), QStringLiteral("1"));

        QTemporaryDir out;
        QVERIFY(UnpackVrxFile(ArchiveOf(m_dir.path(), kCur), out.path(), kVrxOverwrite,
                              kVrxMaxUnpackedBytes));
        for (const QString &table :
             {CurTable("clda"), QStringLiteral("tbczyqx"), QStringLiteral("tbqx")}) {
            RecordSetFile::TRecordSet set;
            QVERIFY(RecordSetFile::Read(MemberPath(QDir(out.path()), table), set));
            // Only the first column is compared, which works because each marker was inserted as
            // the leading column of its table: M9 in clda, Z in tbczyqx and 9999 in tbqx.
            for (const QVariantList &row : set.rows)
                QVERIFY2(row[0].toString() != u"M9" && row[0].toString() != u"Z" &&
                             row[0].toString() != u"9999",
                         qPrintable(table));
        }
    }

    // On the server the backup holds the period lock shared while it reads,
    // so no carry-over, return or restore runs under it, and lets it go after.
    void backupHoldsThePeriodLockWhileItReads()
    {
        if (!SqlDialect::IsServer())
            QSKIP("the database file's read transaction is the snapshot");
        // The process number is taken on the main connection, the one the backup uses, while the
        // lock table is read through the second one. The query therefore sees the backup's locks
        // from outside and does not interfere with its transaction.
        const int pid = SelectValue(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        const QString held = QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = %1 AND "
                                            "locktype = 'advisory' AND mode = 'ShareLock'")
                                 .arg(pid);
        QSqlDatabase other = QSqlDatabase::cloneDatabase(DM.g_conn, QStringLiteral("other"));
        QVERIFY(other.open());
        auto heldNow = [&] {
            QSqlQuery q(other);
            // A failed query gives -1, so it cannot be mistaken for 0, which means that no lock is
            // held. In the callback a negative value also leaves the next progress report free to
            // try again.
            return q.exec(held) && q.next() ? q.value(0).toInt() : -1;
        };
        int during = -1;
        QVERIFY(BackupPeriod(kCur, m_dir.path(), [&](int) {
            if (during < 0)
                during = heldNow();
        }));
        QCOMPARE(during, 1);
        QCOMPARE(heldNow(), 0);
        other.close();
        // Assigning an empty QSqlDatabase drops the last handle to the connection, which
        // removeDatabase needs. The lambda's queries are local to it and already gone.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // No to the question: the old archive stays and the period is not counted.
    void existingArchiveKeptOnNo()
    {
        QVERIFY(BackupPeriod(kCur, m_dir.path()));
        const QByteArray before = ReadAll(ArchiveOf(m_dir.path(), kCur));
        // Emptying the material table makes any newly written archive differ from the old one.
        // Equal bytes after the answer no, and different bytes after the answer yes, are then real
        // evidence.
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("clda")));
        QStringList asked;
        TBackupRun run = BackupPeriods({kCur}, m_dir.path(), [&](const QString &p) {
            asked << p;
            return false;
        });
        QCOMPARE(asked, QStringList{kCur});
        QCOMPARE(run.saved, 0);
        QVERIFY(run.message.isEmpty());
        QCOMPARE(ReadAll(ArchiveOf(m_dir.path(), kCur)), before);
        run = BackupPeriods({kCur}, m_dir.path(), [](const QString &) { return true; });
        QCOMPARE(run.saved, 1);
        QVERIFY(ReadAll(ArchiveOf(m_dir.path(), kCur)) != before);
    }

    // A backup that cannot write its archive reports it and leaves the
    // earlier archive as it was.
    void failedBackupKeepsEarlierArchive()
    {
        QVERIFY(BackupPeriod(kCur, m_dir.path()));
        const QByteArray before = ReadAll(ArchiveOf(m_dir.path(), kCur));
        // Without write permission on the folder neither a new file can be made in it nor the old
        // archive replaced, while the archive can still be read for the comparison.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFileInfo(m_dir.path()).isWritable()) // running as root: permissions do not bind
            QSKIP("the folder stays writable for this user");
        const TFileResult r = BackupPeriod(kCur, m_dir.path());
        // The permissions are given back before anything is checked. A failed check leaves the
        // test at once, and the next init could not empty a folder that was still read-only.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
        QVERIFY(!r);
        QCOMPARE(ReadAll(ArchiveOf(m_dir.path(), kCur)), before);
    }

    // Backup, then bills changed and deleted and contracts edited, then the
    // restore of the period: the database is as it was at the backup.
    void restoreCurrentPeriodGivesBackTheBackup()
    {
        // Five kinds of entries are written so that the restore has more than one bill table, and
        // the totals that follow from them, to bring back.
        Write({{TKind::Opening, "C1", "20031201", "A", "", "M1", "", 10, 100},
               {TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30},
               {TKind::In, "R2", "20031211", "A", "P", "M2", "B1", 2, 10},
               {TKind::Out, "O1", "20031215", "A", "", "M1", "", 4, 40},
               {TKind::Move, "Y1", "20031212", "A", "", "M1", "", 5, 50, "B", "Q"},
               {TKind::ProfitLoss, "S1", "20031213", "A", "P", "M2", "B1", -1, -5}});
        InsertContracts();
        const QStringList before = DumpDatabase();
        const QList<QByteArray> blobs = Blobs();
        QVERIFY(BackupPeriod(kCur, m_dir.path()));

        Write({{TKind::In, "R3", "20031220", "C", "", "M3", "", 8, 16}});
        DeleteInStoreBill("R1");
        // The changes are of different sorts: a bill added and one deleted, a blob overwritten,
        // templates removed, a contract type added, a table emptied and a parameter altered. A
        // restore that only inserted missing rows, or only touched bill tables, would fail on one
        // of them.
        ExecSql(QStringLiteral("UPDATE tb_Contract SET c_Detail = ? WHERE c_J = '甲方0'"),
                {QByteArray("x")});
        ExecSql(QStringLiteral("DELETE FROM tb_Template"));
        ExecSql(QStringLiteral("INSERT INTO tb_ContractType (ct_ContractTypeName) VALUES ('新')"));
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("cltm")));
        ExecSql(QStringLiteral("UPDATE tbSysMsg SET f_Csz = 'X' WHERE f_Csmc = 'DWMC'"));
        // This guards the test itself. If the dump did not react to the changes, its equality
        // after the restore would mean nothing.
        QVERIFY(DumpDatabase() != before);

        // The flag for the environment is false, and the whole dump is nevertheless expected to be
        // as before. For an earlier period the same flag leaves the shared tables alone, as
        // restoreEarlierPeriods shows.
        const TRestoreRun run = RestorePeriods({kCur}, m_dir.path(), false);
        QVERIFY2(run.ok, qPrintable(run.message));
        QCOMPARE(DumpDatabase(), before);
        QCOMPARE(Blobs(), blobs);
        QCOMPARE(g_sCurPeriod, kCur);
        // New contracts are numbered after the restored keys.
        ExecSql(QStringLiteral("INSERT INTO tb_ContractType (ct_ContractTypeName) VALUES ('再')"));
        // The restore brought back two contract types and dropped 新, so the new one makes three. A
        // key counter left behind the restored keys would hand out a used number, and the insert
        // would fail or the distinct count would be 2.
        QCOMPARE(Rows("SELECT COUNT(DISTINCT ct_pkid) FROM tb_ContractType"), QStringLiteral("3"));
    }

    // Another workstation carried over since this one read its period: a
    // restore, of periods or of archives, is refused, changes nothing, and
    // this workstation takes the current period.
    void restoreFromAnOutdatedPeriodIsRefused()
    {
        QVERIFY(BackupPeriod(kCur, m_dir.path()));
        AddNextPeriod();
        // Only the parameter in the database moves on, while g_sCurPeriod keeps the old period.
        // This is the state of a workstation that has not noticed a carry-over made elsewhere.
        SetSysParam(QStringLiteral("DQYWQ"), kNext);
        const QStringList before = DumpDatabase();
        for (bool archives : {false, true}) {
            // The refused restore of the first pass has already set the global to the new period.
            // It is put back here, since the second pass would otherwise start from an up-to-date
            // workstation and have nothing to refuse.
            g_sCurPeriod = kCur;
            const TRestoreRun run = archives ? RestoreArchives(ArchiveOf(m_dir.path(), kCur))
                                             : RestorePeriods({kCur}, m_dir.path(), true);
            QVERIFY(!run.ok);
            QCOMPARE(run.message, StalePeriodOperationMessage(kNext));
            QCOMPARE(g_sCurPeriod, kNext);
            QCOMPARE(DumpDatabase(), before);
        }
    }

    void damagedSecondArchiveChangesNothing_data()
    {
        // The damage word selects a branch in the test below, and for the version rows it also
        // carries the version after the colon. The message only has to occur within the reported
        // text, so a row may hold just a telling part of it.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("备份数据不正确，请检查！");
        QTest::newRow("truncated") << "truncated" << bad;
        QTest::newRow("foreign file") << "foreign" << bad;
        QTest::newRow("wrong header") << "header" << bad;
        QTest::newRow("missing member") << "missing" << bad;
        QTest::newRow("member climbing out") << "climb" << bad;
        QTest::newRow("checksum mismatch") << "checksum"
                                           << "已损坏";
        QTest::newRow("table outside the allow-list") << "foreigntable"
                                                      << "不是本系统的表";
        QTest::newRow("table of another period") << "otherperiod"
                                                 << "不属于业务期";
        QTest::newRow("later data version") << "version:8.2.0"
                                            << "请先升级本程序";
        QTest::newRow("data version with a suffix") << "version:8.1.12-beta"
                                                    << "无法识别";
        // The last number has far more digits than an integer type holds. It has to be reported as
        // unreadable and must not wrap round to some small number that would pass the comparison.
        QTest::newRow("data version out of range") << "version:8.1.99999999999999999999"
                                                   << "无法识别";
        QTest::newRow("no archive") << "absent"
                                    << "没有业务期200313的备份数据，无法恢复！";
    }
    void damagedSecondArchiveChangesNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        AddNextPeriod();
        Write({{TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30}});
        InsertContracts();
        QCOMPARE(BackupPeriods({kCur, kNext}, m_dir.path(), {}).saved, 2);
        const QString second = ArchiveOf(m_dir.path(), kNext);
        const QString member = PeriodTable(kNext, "clda");
        if (damage == u"truncated") {
            WriteAll(second, ReadAll(second).left(ReadAll(second).size() / 2));
        } else if (damage == u"foreign") {
            // The first four bytes are the signature of a zip entry, so a check of the opening
            // bytes alone would accept this file. The refusal has to come from reading the
            // structure behind them.
            WriteAll(second, QByteArray("PK\x03\x04") + " this is no archive of ours");
        } else if (damage == u"header") {
            Repack(second, [](const QDir &d) {
                QStringList lines = ListLines(d.filePath("200313.Txt"));
                lines[0] = QStringLiteral("Other backup");
                WriteLines(d.filePath("200313.Txt"), lines);
            });
        } else if (damage == u"missing") {
            // The file goes but its name stays in the manifest. The restore has to notice the gap
            // before it replaces anything.
            Repack(second, [&](const QDir &d) { QVERIFY(QFile::remove(MemberPath(d, member))); });
        } else if (damage == u"climb") {
            // A member "../<name>" of the same length, patched into the zip's names.
            Repack(second, [](const QDir &d) { WriteAll(d.filePath("zzescape"), "x"); });
            QByteArray bytes = ReadAll(second);
            // A zip file stores each name twice, before the entry's data and in the central
            // directory at the end. Both must be patched or the two would disagree; "zzescape" and
            // "../scape" have eight bytes each, so the lengths and offsets in the file stay right.
            QVERIFY(bytes.count("zzescape") >= 2);
            bytes.replace("zzescape", "../scape");
            WriteAll(second, bytes);
        } else if (damage == u"checksum") {
            Repack(second, [&](const QDir &d) {
                QByteArray b = ReadAll(MemberPath(d, member));
                QVERIFY(b.size() > 40);
                // One flipped bit leaves the member's size and the packed archive in order, since
                // Repack packs the altered file as a normal one. Only the table file's own check
                // can find the change. The size test above keeps the index inside the array.
                b[b.size() - 40] = char(b[b.size() - 40] ^ 1);
                WriteAll(MemberPath(d, member), b);
            });
        } else if (damage == u"foreigntable") {
            Repack(second, [](const QDir &d) {
                QStringList lines = ListLines(d.filePath("200313.Txt"));
                // The table is both named in the manifest and present as a file. With the name
                // alone the archive would be refused for a missing member, and the check of the
                // name itself would stay untested.
                lines << QStringLiteral("tbOperators");
                WriteLines(d.filePath("200313.Txt"), lines);
                WriteAll(d.filePath("tbOperators"), "x");
            });
        } else if (damage == u"otherperiod") {
            Repack(second, [&](const QDir &d) {
                QStringList lines = ListLines(d.filePath("200313.Txt"));
                lines << PeriodTable("200401", "clda");
                WriteLines(d.filePath("200313.Txt"), lines);
                // The copy is a readable table file under the name of period 200401, so nothing is
                // wrong with it except that it belongs to neither period being restored.
                QFile::copy(MemberPath(d, member), d.filePath(PeriodTable("200401", "clda")));
            });
        } else if (damage.startsWith(u"version:")) {
            Repack(second, [&](const QDir &d) {
                QStringList lines = ListLines(d.filePath("200313.Txt"));
                // The second manifest line is the data version. The prefix "version:" has eight
                // characters, so "version:8.2.0" writes 8.2.0 there.
                lines[1] = damage.mid(8);
                WriteLines(d.filePath("200313.Txt"), lines);
            });
        } else if (damage == u"absent") {
            QFile::remove(second);
        }

        // Changes after the backup, which the failed restore must keep.
        Write({{TKind::In, "R2", "20031220", "C", "", "M3", "", 8, 16}});
        ExecSql(QStringLiteral("DELETE FROM tb_Template"));
        const QStringList before = DumpDatabase();
        // The first archive is sound and comes first in the range. The unchanged dump below
        // therefore shows that a fault in the second one also keeps the first from taking effect.
        const TRestoreRun run = RestorePeriods({kCur, kNext}, m_dir.path(), true);
        QVERIFY(!run.ok);
        QVERIFY2(run.message.contains(message), qPrintable(run.message));
        QCOMPARE(DumpDatabase(), before);
        QCOMPARE(g_sCurPeriod, kCur);
        QVERIFY(!QFileInfo::exists(QDir(m_dir.path()).filePath("scape")));
        // An entry called "../scape" would land one level above the folder it is unpacked into.
        // Work folders lie in the temporary folder, so this is where it would appear.
        QVERIFY(!QFileInfo::exists(QDir(QDir::tempPath()).filePath("scape")));
    }

    // A backup or restore killed part-way leaves its working folder (the
    // rights and password hashes in it) and a backup its part of the
    // archive: the next run of the operation removes them, by their own
    // names, and leaves what a running one holds.
    void killedRunsLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("backup") << kBackupWorkPrefix;
        QTest::newRow("restore") << kRestoreWorkPrefix;
    }
    void killedRunsLeaveNothingBehind()
    {
        QFETCH(QString, prefix);
        QVERIFY(BackupPeriod(kCur, m_dir.path()));
        const QDir temp = QDir::temp();
        // All three folders are made equally old, so age alone does not decide. The first has the
        // form of a work folder's name and no holder, the second the same form but is locked, and
        // the third has the prefix with an ending of another form.
        const QString stale = temp.filePath(prefix + "-Zz9Yy8"), held = temp.filePath(prefix + "-Hh7Gg6");
        const QString stranger = temp.filePath(prefix + "-not-ours");
        for (const QString &folder : {stale, held, stranger}) {
            QVERIFY(QDir().mkpath(folder + "/200312"));
            WriteAll(folder + "/tbczyqx", "rights");
            // This has to come after the files are written, because creating them renews the
            // folder's time and the folder would look like one in use.
            MakeOld(folder);
        }
        const QString part = QDir(m_dir.path()).filePath(".vrx-Pp5Qq4.part");
        WriteAll(part, "half an archive");
        MakeOld(part);
        // LockEntry gives a file descriptor, and the lock has to last as long as the descriptor is
        // open. It is closed only after the run, so that the run meets a folder which somebody
        // holds.
        const int lock = LockEntry(held);
        QVERIFY(lock >= 0);
        const bool backup = prefix == kBackupWorkPrefix;
        const bool ok = backup ? bool(BackupPeriod(kCur, m_dir.path()))
                               : RestorePeriods({kCur}, m_dir.path(), true).ok;
        ::close(lock);
        QVERIFY(ok);
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(held + "/tbczyqx"));
        QVERIFY(QFileInfo::exists(stranger + "/tbczyqx"));
        // Parts of archives are cleared by a backup only. A restore reads from the same folder but
        // leaves them, so the expected answer turns round with the operation.
        QCOMPARE(QFileInfo::exists(part), !backup);
        // These two lie in the system's temporary folder, outside m_dir, and init would not remove
        // them for the next data row.
        QDir(held).removeRecursively();
        QDir(stranger).removeRecursively();
    }

    // A restore starts only when the disks can take what the archive unpacks
    // to and, on the desktop database, what the database grows by with it.
    // A server's disk cannot be asked: there the work folder's is checked.
    void restoreNeedsRoomOnTheDisk_data()
    {
        QTest::addColumn<bool>("archivesOnly");
        QTest::addColumn<qint64>("spare"); // free bytes beyond what the archive declares
        QTest::addColumn<bool>("refusedOnServer");
        for (bool archives : {false, true}) {
            const char *way = archives ? "archives only, " : "periods, ";
            // One byte too few is refused on either database. With exactly the declared size free,
            // a server accepts, because its own growth is not counted, while the desktop database
            // still refuses.
            QTest::addRow("%sa byte short of the archive", way) << archives << qint64(-1) << true;
            // The desktop database's growth is more than the archive.
            QTest::addRow("%sroom for the archive only", way) << archives << qint64(0) << false;
        }
    }
    void restoreNeedsRoomOnTheDisk()
    {
        QFETCH(bool, archivesOnly);
        QFETCH(qint64, spare);
        QFETCH(bool, refusedOnServer);
        Write({{TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30}});
        QVERIFY(BackupPeriod(kCur, m_dir.path()));
        const QString archive = ArchiveOf(m_dir.path(), kCur);
        const qint64 declared = VrxDeclaredBytes(archive);
        QVERIFY(declared > 0);
        // The probe answers the same for every path, so the work folder and the database appear to
        // share one nearly full disk. It refers to local variables and has to be taken out before
        // they go; the guard is declared after them and so runs first.
        SetFreeDiskProbe([&](const QString &) { return declared + spare; });
        const auto realDisk = qScopeGuard([] { SetFreeDiskProbe({}); });
        Write({{TKind::In, "R2", "20031220", "C", "", "M3", "", 8, 16}});
        const QStringList before = DumpDatabase();

        int reported = 0;
        const auto progress = [&](int) { ++reported; };
        const TRestoreRun run = archivesOnly ? RestoreArchives(archive, progress)
                                             : RestorePeriods({kCur}, m_dir.path(), true, progress);
        const bool refused = TestDatabase::Kind() == TDM::kServer ? refusedOnServer : true;
        QCOMPARE(run.ok, !refused);
        if (!refused)
            return;
        QVERIFY2(run.message.startsWith("备份数据 200312.Vrx 恢复时需要约") &&
                     run.message.contains(QStringLiteral("磁盘只剩 %1 字节").arg(declared + spare)),
                 qPrintable(run.message));
        // No progress report at all means that the refusal came before the first step of the work,
        // not part-way through it.
        QCOMPARE(reported, 0);
        QCOMPARE(DumpDatabase(), before);
    }

    // Of a range, the archive that the disk can no longer take is named, and
    // nothing of the archives before it is restored.
    void rangeRefusedForRoomNamesTheArchive()
    {
        AddNextPeriod();
        QCOMPARE(BackupPeriods({kCur, kNext}, m_dir.path(), {}).saved, 2);
        const qint64 first = VrxDeclaredBytes(ArchiveOf(m_dir.path(), kCur));
        Repack(ArchiveOf(m_dir.path(), kNext), [&](const QDir &d) {
            // The zeros pack down to very little but count in full in the size the archive
            // declares. The check has to go by that size and not by the length of the archive
            // file.
            WriteAll(d.filePath("padding"), QByteArray(20 * first, '\0'));
        });
        // The free space lies between the needs of the two archives. If the first declares 50,000
        // bytes, 300,000 are free and the padding alone asks for 1,000,000, so the first passes
        // and the second is the one named.
        SetFreeDiskProbe([&](const QString &) { return 6 * first; });
        const auto realDisk = qScopeGuard([] { SetFreeDiskProbe({}); });
        Write({{TKind::In, "R2", "20031220", "C", "", "M3", "", 8, 16}});
        const QStringList before = DumpDatabase();

        const TRestoreRun run = RestorePeriods({kCur, kNext}, m_dir.path(), true);
        QVERIFY(!run.ok);
        QVERIFY2(run.message.startsWith("备份数据 200313.Vrx 恢复时需要约"),
                 qPrintable(run.message));
        QCOMPARE(DumpDatabase(), before);
        QCOMPARE(g_sCurPeriod, kCur);
    }

    // An archive of a few megabytes can hold a table file with one value of
    // hundreds: the restore refuses it by the length before the value and
    // never holds it in memory.
    void oversizedValueIsRefusedInBoundedMemory()
    {
        QVERIFY(BackupPeriod(kCur, m_dir.path()));
        const QString archive = ArchiveOf(m_dir.path(), kCur);
        Repack(archive, [](const QDir &d) {
            QVERIFY(CraftedRecordSet::WriteLongTexts(MemberPath(d, PeriodTable(kCur, "clda")), 1,
                                                     qint64(200) * 1024 * 1024));
        });
        // The archive must stay small for the test to mean anything: its own length gives no hint
        // of the 200 MiB value packed inside.
        QVERIFY(QFileInfo(archive).size() < 4 * 1024 * 1024);
        const QStringList before = DumpDatabase();
        const TRestoreRun run = RestorePeriods({kCur}, m_dir.path(), true);
        QVERIFY(!run.ok);
        QVERIFY2(run.message.contains("上限"), qPrintable(run.message));
        QCOMPARE(DumpDatabase(), before);
        // The limit applies to the peak of the whole process, so making the crafted file, packing
        // it and unpacking it must not hold the value either. Anything that raises the memory of
        // earlier tests also counts towards the 300.
        QVERIFY2(PeakMiB() < 300, qPrintable(QString::number(PeakMiB())));
    }

    // A backup holding a value longer than its column holds (a stock-in
    // line's position of 15 characters, a material code of 21) is refused
    // by table, field and, in bill lines, bill and line, before anything is
    // written, on either database: SQLite would store it, and the server's
    // own refusal names neither field nor row. In a range the archives
    // restored before the refused one are undone with it.
    void tooWideValueIsRefusedByName_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("place");
        QTest::newRow("current period") << "current" << "clrk" << "f_cwbm" << "入库单R1第1行";
        QTest::newRow("second of a range") << "range" << "clrk" << "f_cwbm" << "入库单R1第1行";
        QTest::newRow("archives only") << "archives" << "clda" << "f_clbm" << "数据";
    }
    void tooWideValueIsRefusedByName()
    {
        QFETCH(QString, mode);
        QFETCH(QString, item);
        QFETCH(QString, column);
        QFETCH(QString, place);
        const bool range = mode == u"range";
        if (range)
            AddNextPeriod();
        Write({{TKind::In, "R1", "20031210", "A", "", "M1", "", 6, 30}});
        QCOMPARE(BackupPeriods(range ? QStringList{kCur, kNext} : QStringList{kCur}, m_dir.path(), {}).saved,
                 range ? 2 : 1);
        const QString period = range ? kNext : kCur;
        // The width is taken from the schema, so the test follows when a column is widened. By the
        // lengths given above, the position column holds 12 characters and gets 15, and the
        // material code holds 20 and gets 21.
        const int width = PeriodColumnWidth(item, column);
        RecordSetFile::TRecordSet set;
        Repack(ArchiveOf(m_dir.path(), kCur), [&](const QDir &d) {
            // The rows always come from the archive of the current period, even for a range. Write
            // put the bill into 200312, so the later period has no stock-in line of its own to
            // make too long; the altered set is then written over that period's table file.
            QVERIFY(RecordSetFile::Read(MemberPath(d, PeriodTable(kCur, item)), set).ok);
        });
        QVERIFY(!set.rows.empty());
        set.rows[0][set.ColumnIndex(column)] = QString(width + (item == u"clrk" ? 3 : 1), u'W');
        QString member;
        Repack(ArchiveOf(m_dir.path(), period), [&](const QDir &d) {
            const QString path = MemberPath(d, PeriodTable(period, item));
            // The spelling found in the archive is kept because the refusal quotes the member's
            // name as it stands there.
            member = QFileInfo(path).fileName();
            QVERIFY(RecordSetFile::Write(path, set).ok);
        });
        // Changes after the backup, which the refused restore must keep.
        Write({{TKind::In, "R2", "20031220", "C", "", "M3", "", 8, 16}});
        const QStringList before = DumpDatabase();
        const TRestoreRun run = mode == u"archives" ? RestoreArchives(ArchiveOf(m_dir.path(), kCur))
                                                    : RestorePeriods(range ? QStringList{kCur, kNext}
                                                                           : QStringList{kCur},
                                                                     m_dir.path(), range);
        QVERIFY(!run.ok);
        // The four texts are put in with one call, so a percent sign within one of them is not
        // taken for a place marker. The width then fills the marker that is left, %5.
        QCOMPARE(run.message, QStringLiteral("备份数据不正确，请检查！\n%1.Vrx：表 %2 中%3的%4长于%5个字符，无法恢复")
                                  .arg(period, member, place, ColumnCaption(column))
                                  .arg(width));
        QCOMPARE(DumpDatabase(), before);
        QCOMPARE(g_sCurPeriod, kCur);
    }

    // Earlier periods with the environment: the later one becomes current,
    // with the parameters and period list saved with it. Without it: only the
    // periods' own tables, created where missing.
    void restoreEarlierPeriods()
    {
        AddNextPeriod();
        QCOMPARE(BackupPeriods({kCur, kNext}, m_dir.path(), {}).saved, 2);
        // Carried on to 200314 since.
        TTransaction t;
        CreatePeriodTables("200314");
        ExecSql(QStringLiteral("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq, f_bz) VALUES "
                               "('200314', '20040201', '99999999', '')"));
        t.Commit();
        MakeCurrent("200314");
        // Each change has its counterpart below: the emptied table must get N1 back, the dropped
        // barcode table must be created again, and the operator right Z lies outside the period
        // tables and tells whether the environment was restored.
        ExecSql(QStringLiteral("DELETE FROM %1").arg(PeriodTable(kNext, "clda")));
        SqlDialect::DropTable(PeriodTable(kCur, "cltm"));
        ExecSql(QStringLiteral("INSERT INTO tbczyqx (f_CzyBm, f_QxBm) VALUES ('Z', '0101')"));
        // Saved without rows: the restored table holds none either.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_tcmc) VALUES ('T1', '套餐')")
                    .arg(PeriodTable(kNext, "tcda")));

        TRestoreRun run = RestorePeriods({kCur, kNext}, m_dir.path(), false);
        QVERIFY2(run.ok, qPrintable(run.message));
        // Without the environment the later period 200314 stays current and stays in the period
        // list, although older periods were just loaded.
        QCOMPARE(g_sCurPeriod, QStringLiteral("200314"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_clbm FROM %1").arg(PeriodTable(kNext, "clda"))),
                 QStringLiteral("N1"));
        QCOMPARE(Rows(QStringLiteral("SELECT f_cltm FROM %1").arg(PeriodTable(kCur, "cltm"))),
                 QStringLiteral("6900001"));
        QCOMPARE(Rows("SELECT COUNT(*) FROM tbczyqx WHERE f_CzyBm = 'Z'"), QStringLiteral("1"));
        QCOMPARE(Rows("SELECT MAX(f_jzq) FROM tbxtjzq"), QStringLiteral("200314"));
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(PeriodTable(kNext, "tcda"))),
                 QStringLiteral("0"));

        run = RestorePeriods({kCur, kNext}, m_dir.path(), true);
        QVERIFY2(run.ok, qPrintable(run.message));
        QCOMPARE(g_sCurPeriod, kNext);
        // At the time of the backup the live parameter still said 200312. It reads 200313 now
        // because each archive is saved with its own period as the current one.
        QCOMPARE(GetSysParam("DQYWQ"), kNext);
        QCOMPARE(Rows("SELECT MAX(f_jzq) FROM tbxtjzq"), kNext);
        QCOMPARE(Rows("SELECT COUNT(*) FROM tbczyqx WHERE f_CzyBm = 'Z'"), QStringLiteral("0"));
    }

    // The master data of an earlier period's archive into the current period;
    // its bills and totals stay, and so does the current period.
    void restoreArchivesOnly()
    {
        QVERIFY(BackupPeriod(kCur, m_dir.path()));
        AddNextPeriod();
        MakeCurrent(kNext);
        Write({{TKind::In, "R9", "20040105", "A", "", "N1", "", 1, 1}});
        // The archive holds another value for this parameter. Its return to 333 at the end shows
        // that system parameters are taken over, while the current period among them is not.
        ExecSql(QStringLiteral("UPDATE tbSysMsg SET f_Csz = '22' WHERE f_Csmc = 'CLJB'"));
        const QString bills = Rows(QStringLiteral("SELECT * FROM %1").arg(CurTable("clrk")));
        const QString totals = Rows(QStringLiteral("SELECT * FROM %1").arg(CurTable("clyhj")));

        QCOMPARE(RestoreArchives(QDir(m_dir.path()).filePath("200312.zip")).message,
                 QStringLiteral("请正确选择备份数据！"));
        // The header is checked here too.
        const QString bad = QDir(m_dir.path()).filePath("bad/200312.Vrx");
        QDir().mkpath(QFileInfo(bad).path());
        // The copy keeps its file name and goes into a folder of its own, so the changed first
        // line of the manifest is the only thing that differs from the good archive used
        // afterwards.
        QVERIFY(QFile::copy(ArchiveOf(m_dir.path(), kCur), bad));
        Repack(bad, [](const QDir &d) {
            QStringList lines = ListLines(d.filePath("200312.Txt"));
            lines[0] = QStringLiteral("Orvane");
            WriteLines(d.filePath("200312.Txt"), lines);
        });
        const QStringList before = DumpDatabase();
        QCOMPARE(RestoreArchives(bad).message, QStringLiteral("备份数据不正确，请检查！"));
        QCOMPARE(DumpDatabase(), before);
        const TRestoreRun run = RestoreArchives(ArchiveOf(m_dir.path(), kCur));
        QVERIFY2(run.ok, qPrintable(run.message));
        QCOMPARE(g_sCurPeriod, kNext);
        // N1, the later period's only material, is gone and the four of the archive stand in its
        // place: the master data is replaced and not merged. The bill R9 stays even though it
        // refers to N1.
        QCOMPARE(
            Rows(QStringLiteral("SELECT f_clbm FROM %1 ORDER BY f_clbm").arg(CurTable("clda"))),
            QStringLiteral("M1;M2;M3;M4"));
        QCOMPARE(Rows(QStringLiteral("SELECT * FROM %1").arg(CurTable("clrk"))), bills);
        QCOMPARE(Rows(QStringLiteral("SELECT * FROM %1").arg(CurTable("clyhj"))), totals);
        QCOMPARE(GetSysParam("CLJB"), QStringLiteral("333"));
    }

    // Both kinds exported; the bill layouts imported from a renamed copy of
    // their archive: the layouts come back, the dictionary stays as it is.
    void printSchemesExportAndImport()
    {
        for (const QString &t : kBillLayouts + kReportLayouts)
            for (int n = 1; n <= 2; ++n)
                InsertPrintRow(t, n);
        const QStringList layouts = DumpTables(kBillLayouts + kReportLayouts);
        const QDate day(2003, 1, 15);
        QVERIFY(ExportScheme(TSchemeKind::Bill, m_dir.path(), day));
        QVERIFY(ExportScheme(TSchemeKind::Report, m_dir.path(), day));
        const QString bill = QDir(m_dir.path()).filePath("单据打印方案2003-01-15.Vrx");
        const QString report = QDir(m_dir.path()).filePath("报表打印方案2003-01-15.Vrx");
        QTemporaryDir out;
        QVERIFY(UnpackVrxFile(bill, out.path(), kVrxOverwrite, kVrxMaxUnpackedBytes));
        // Nine names are the five layout tables and the four dictionary tables. The report list
        // below has only its own four layouts.
        QCOMPARE(ListLines(QDir(out.path()).filePath("单据打印方案2003-01-15.txt")).size(), 9);
        QVERIFY(UnpackVrxFile(report, out.path(), kVrxOverwrite, kVrxMaxUnpackedBytes));
        QCOMPARE(ListLines(QDir(out.path()).filePath("报表打印方案2003-01-15.txt")).size(), 4);

        // The live layouts change, and so does the dictionary, which the
        // import must leave alone.
        for (const QString &t : kBillLayouts + kReportLayouts)
            ExecSql(QStringLiteral("DELETE FROM %1 WHERE 1 = 1").arg(t));
        // The bill layouts get a strange row while the report layouts stay empty. The import must
        // clear what it finds, since adding the saved rows to row 5 would not give the earlier
        // dump.
        for (const QString &t : kBillLayouts)
            InsertPrintRow(t, 5);
        ExecSql(QStringLiteral("INSERT INTO tbPrnSourceName (SourceName) VALUES ('本地')"));
        const QStringList dictionary = DumpTables(kDictionary);

        const QString renamed = QDir(m_dir.path()).filePath("旧的单据打印方案2003-01-15.Vrx");
        // Only the outer name changes; the list inside keeps the name it was exported under. An
        // import that built the list's name from the archive's name would not find it.
        QVERIFY(QFile::copy(bill, renamed));
        TFileResult r = ImportScheme(TSchemeKind::Bill, renamed);
        QVERIFY2(r, qPrintable(r.error));
        r = ImportScheme(TSchemeKind::Report, report);
        QVERIFY2(r, qPrintable(r.error));
        QCOMPARE(DumpTables(kBillLayouts + kReportLayouts), layouts);
        QCOMPARE(DumpTables(kDictionary), dictionary);

        // A layout table saved without rows keeps the live rows.
        ExecSql(QStringLiteral("DELETE FROM tbPrnLine"));
        // The file name carries the date, so the export of the next day leaves the first archive
        // in place, and that one is needed again below.
        QVERIFY(ExportScheme(TSchemeKind::Bill, m_dir.path(), day.addDays(1)));
        InsertPrintRow("tbPrnLine", 7);
        const QString line = Rows("SELECT * FROM tbPrnLine");
        QVERIFY(ImportScheme(TSchemeKind::Bill,
                             QDir(m_dir.path()).filePath("单据打印方案2003-01-16.Vrx")));
        // This differs from a period restore, where a table saved without rows empties the live
        // one, as restoreEarlierPeriods expects for tcda.
        QCOMPARE(Rows("SELECT * FROM tbPrnLine"), line);

        // A list naming a table outside the allow-list: refused, nothing changed.
        ExecSql(QStringLiteral("DELETE FROM tbPrnCell"));
        const QStringList before = DumpTables(kBillLayouts + kDictionary);
        Repack(bill, [](const QDir &d) {
            QStringList lines = ListLines(d.filePath("单据打印方案2003-01-15.txt"));
            // The odd name starts with an allowed one, so the check has to compare the whole line
            // and not just its beginning. The live tbPrnCell was emptied above, and an import that
            // went ahead in spite of it would show by filling that table again.
            lines.insert(0, QStringLiteral("tbPrnCell x"));
            WriteLines(d.filePath("单据打印方案2003-01-15.txt"), lines);
        });
        r = ImportScheme(TSchemeKind::Bill, bill);
        QVERIFY(!r);
        QVERIFY2(r.error.contains("tbPrnCell x"), qPrintable(r.error));
        QCOMPARE(DumpTables(kBillLayouts + kDictionary), before);
    }

    // The folders an export makes for its archive are private, as the
    // archive is; a folder that was there keeps its mode.
    void schemeExportMakesPrivateFolders()
    {
        // Under this mask a folder made without further care would be readable by everyone, so
        // private modes can only come from the export itself. The mask belongs to the whole
        // process and has to be put back for the tests that follow.
        const mode_t mask = ::umask(022);
        const auto restoreMask = qScopeGuard([mask] { ::umask(mask); });
        // Qt reports the owner's rights a second time as those of the current user, so both sets
        // are listed for the comparison to hold. Together they stand for mode 0755.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                          QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(m_dir.path(), open));
        const QString folder = QDir(m_dir.path()).filePath("schemes/2003");
        QVERIFY(ExportScheme(TSchemeKind::Bill, folder, QDate(2003, 1, 15)));
        const auto file = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        const auto priv = file | QFile::ExeOwner | QFile::ExeUser;
        QCOMPARE(QFileInfo(folder + "/单据打印方案2003-01-15.Vrx").permissions(), file);
        // The export has to make two levels, schemes and 2003 within it. Both are checked, because
        // setting the mode on the last level alone would leave the upper one open.
        QCOMPARE(QFileInfo(folder).permissions(), priv);
        QCOMPARE(QFileInfo(QDir(m_dir.path()).filePath("schemes")).permissions(), priv);
        QCOMPARE(QFileInfo(m_dir.path()).permissions(), open);
    }

    // A member that fails to load in the middle of the import: the tables
    // loaded before it are rolled back.
    void failedImportRollsBack()
    {
        for (const QString &t : kBillLayouts)
            InsertPrintRow(t, 1);
        QVERIFY(ExportScheme(TSchemeKind::Bill, m_dir.path(), QDate(2003, 1, 15)));
        // The archive holds 1 in this column and the live rows now hold 9. A table that was loaded
        // and not rolled back would show the 1 again in the dump.
        for (const QString &t : kBillLayouts)
            ExecSql(QStringLiteral("UPDATE %1 SET PrjNo = 9").arg(t));
        const QStringList before = DumpTables(kBillLayouts);
        // The failure is set on a single table, and only for inserts, so reading the archive and
        // clearing tables still work and the import gets well under way before it stops.
        FailWritesTo("tbPrnLabel", "INSERT");
        const TFileResult r = ImportScheme(
            TSchemeKind::Bill, QDir(m_dir.path()).filePath("单据打印方案2003-01-15.Vrx"));
        QVERIFY(!r);
        QCOMPARE(DumpTables(kBillLayouts), before);
    }

private:
    QTemporaryDir m_dir;
};

// The class is declared in a source file and not in a header, so the moc output that Q_OBJECT
// needs is included here, after the full declaration.
PELLAM_DB_TEST(tst_BackupRestore)
#include "tst_BackupRestore.moc"
