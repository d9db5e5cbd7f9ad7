/*
 * Tests how default print schemes get from the archive OrvaneCK.Vrx into the scheme tables while a
 * database is created, and that a bad archive undoes the whole creation. Helpers generate rows
 * from the table definitions, write one file for each table and pack these files; the tables are
 * then compared with the generated sets. The archive is found through the process's working
 * folder, so init() moves into a fresh temporary folder for each test. The archive has to be in
 * place before the database is created.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "OrvaneZip.h"
#include "RecordSetFile.h"
#include "dmd_DataModule.h"
#include "fun_CreateDatabase.h"
#include "fun_PrintSchemes.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <memory>

using namespace RecordSetFile;

namespace {

// An unknown name ends the run through qFatal(), so callers need no check and a misspelt table
// cannot pass for an empty one.
const TTableDef &Def(const QString &table)
{
    for (const TTableDef &d : PrintTableDefs())
        if (d.name == table)
            return d;
    qFatal("no print table %s", qPrintable(table));
}

// count rows of the table's layout with distinct keys; the texts are Chinese
// where the columns are wide enough, the floats have no short binary form.
TRecordSet SchemeRows(const QString &table, int count)
{
    TRecordSet s;
    for (const TColumnDef &c : Def(table).columns)
        s.columns.push_back({c.name, TColumnKind::Other});
    for (int i = 0; i < count; ++i) {
        // Each value is derived from i, which keeps the keys distinct. For i = 1 a row holds 2,
        // 1.1, "002" and "宋体,9,入库单2". The varchar(3) text fits only while count stays below 10,
        // since the tenth would be "0010".
        QVariantList row;
        for (const TColumnDef &c : Def(table).columns) {
            if (c.type == u"int")
                row << i + 1;
            else if (c.type == u"float")
                row << i + 0.1;
            else if (c.type == u"varchar(3)")
                row << QStringLiteral("00%1").arg(i + 1);
            else
                row << QStringLiteral("宋体,9,入库单%1").arg(i + 1);
        }
        s.rows.push_back(row);
    }
    return s;
}

// The table's rows in key order, in the set's column order.
std::vector<QVariantList> TableRows(const QString &table, const TRecordSet &layout)
{
    QStringList names;
    for (const TColumn &c : layout.columns)
        names << c.name;
    // Columns are named in the set's order so that value i belongs to column i. Sorting by primary
    // key gives the order in which SchemeRows() made the rows, because its keys rise with the row
    // number.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(names.join(u','), table, Def(table).primaryKey.join(u',')));
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < names.size(); ++i)
            row << q.value(i);
        rows.push_back(row);
    }
    return rows;
}

// The check macros return from this helper only: a mismatch is recorded as a failure, but the
// calling test carries on.
void CompareTable(const QString &table, const TRecordSet &want)
{
    const auto got = TableRows(table, want);
    QCOMPARE(got.size(), want.rows.size());
    for (size_t r = 0; r < got.size(); ++r)
        for (int c = 0; c < got[r].size(); ++c) {
            const QVariant &w = want.rows[r][c], &g = got[r][c];
            // Doubles must match bit for bit; 1.1 passed through single precision, for instance,
            // would be caught. Other values are compared as text, so an int that the driver
            // returns as a wider integer type still matches.
            const bool same =
                w.metaType().id() == QMetaType::Double
                    ? std::bit_cast<quint64>(w.toDouble()) == std::bit_cast<quint64>(g.toDouble())
                    : w.toString() == g.toString();
            QVERIFY2(same, qPrintable(QStringLiteral("%1 row %2 %3: %4 became %5")
                                          .arg(table)
                                          .arg(r)
                                          .arg(want.columns[c].name, w.toString(), g.toString())));
        }
}

int Count(const QString &table)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// The default scheme sets of the archives below.
std::map<QString, TRecordSet> DefaultSchemes()
{
    // tbPrnLine has columns but no rows on purpose: the second import must leave that table alone.
    return {{"tbPrnCell", SchemeRows("tbPrnCell", 3)},
            {"tbPrnFormCol", SchemeRows("tbPrnFormCol", 2)},
            {"tbPrnLabel", SchemeRows("tbPrnLabel", 2)},
            {"tbPrnLine", SchemeRows("tbPrnLine", 0)},
            {"tbPrnProject", SchemeRows("tbPrnProject", 2)}};
}

// Packs the sets into "OrvaneCK.Vrx" in the working folder, as a deployment
// ships it.
void ShipArchive(const std::map<QString, TRecordSet> &sets)
{
    // The loose files disappear with this folder when the function returns, and just the archive
    // stays behind. Each file is named after its table, with no extension.
    QTemporaryDir work;
    for (const auto &[table, set] : sets) {
        const TFileResult r = Write(work.filePath(table), set);
        QVERIFY2(r.ok, qPrintable(r.error));
    }
    // The target is given without an extension; the result is the OrvaneCK.Vrx that the tests
    // below open.
    const TFileResult r = OrvaneZip(work.path(), QDir::current().filePath("OrvaneCK"));
    QVERIFY2(r.ok, qPrintable(r.error));
}

} // namespace

class tst_DefaultPrintSchemes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The archive is looked up in the working folder: each test gets its own.
    void init()
    {
        m_oldDir = QDir::currentPath();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }
    void cleanup()
    {
        // The process has to leave the folder before it is deleted, since Windows does not remove
        // a directory that is some process's current one.
        QDir::setCurrent(m_oldDir);
        m_dir.reset();
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void withoutArchiveTheSchemeTablesStayEmpty()
    {
        PELLAM_OPEN_NEW_DB();
        for (const QString &table : BillSchemeTables())
            QCOMPARE(Count(table), 0);
    }

    void archiveRowsReplaceTheSchemeTables()
    {
        const auto schemes = DefaultSchemes();
        // This must come before the database is opened, because the import happens during its
        // creation.
        ShipArchive(schemes);
        PELLAM_OPEN_NEW_DB(); // database creation imports them
        for (const auto &[table, set] : schemes)
            CompareTable(table, set);

        // Run again over edited tables: a file with rows replaces its table,
        // the file without rows leaves tbPrnLine as it is.
        ExecSql(
            "INSERT INTO tbPrnCell SELECT InvKind, PrjNo, 99, DataNo, CellLTX, CellLTY, CellRBX, "
            "CellRBY, CellAlign, CellPkg, CellFont FROM tbPrnCell WHERE CellNo = 1");
        // At this point tbPrnCell holds an extra row numbered 99 that is not in the archive, so
        // the comparison below fails unless the import clears the table first.
        const TRecordSet line = SchemeRows("tbPrnLine", 1);
        ExecSql("INSERT INTO tbPrnLine VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", line.rows[0]);
        // The import runs inside a transaction that its caller opens and commits.
        TTransaction t;
        ImportDefaultPrintSchemes();
        t.Commit();
        CompareTable("tbPrnCell", schemes.at("tbPrnCell"));
        CompareTable("tbPrnLine", line);
    }

    void badArchiveFailsDatabaseCreation_data()
    {
        // "expect" is a fragment that the error message must contain: the name of the table
        // concerned or a word for the kind of fault.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expect");
        QTest::newRow("member missing") << "missing"
                                        << "tbPrnLabel";
        QTest::newRow("member truncated") << "truncated"
                                          << "截断";
        QTest::newRow("rows the table refuses") << "duplicate keys"
                                                << "tbPrnProject";
        QTest::newRow("not an archive") << "foreign"
                                        << "损坏";
        QTest::newRow("member climbs out") << "climbs out"
                                           << "不安全";
    }
    void badArchiveFailsDatabaseCreation()
    {
        QFETCH(QString, fault);
        QFETCH(QString, expect);
        auto schemes = DefaultSchemes();
        if (fault == "missing") {
            // ShipArchive() packs what is in the map, so removing the set leaves the archive
            // without that member.
            schemes.erase("tbPrnLabel");
        } else if (fault == "duplicate keys") {
            // Two identical rows share a primary key, so the file reads well and it is the table
            // that refuses the second row.
            schemes["tbPrnProject"].rows[1] = schemes["tbPrnProject"].rows[0];
        }
        ShipArchive(schemes);
        const QString archive = QDir::current().filePath("OrvaneCK.Vrx");
        if (fault == "truncated") {
            // Repack with tbPrnCell cut short.
            QTemporaryDir work;
            // The archive is unpacked, one file loses its last 40 bytes and everything is packed
            // again. The archive itself stays valid, and the fault lies inside the record set.
            QVERIFY(OrvaneUnZip(QDir::current().filePath("OrvaneCK"), work.path()).ok);
            QFile f(work.filePath("tbPrnCell"));
            QVERIFY(f.resize(f.size() - 40));
            QVERIFY(OrvaneZip(work.path(), QDir::current().filePath("OrvaneCK")).ok);
        } else if (fault == "foreign") {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("tbPrnCell\r\n");
        } else if (fault == "climbs out") {
            QuaZip zip(archive);
            // mdAdd appends to the existing archive, so the good members remain and the entry
            // whose name leads out of the folder is the sole fault. The entry is closed before the
            // archive.
            QVERIFY(zip.open(QuaZip::mdAdd));
            QuaZipFile evil(&zip);
            QVERIFY(evil.open(QIODevice::WriteOnly, QuaZipNewInfo("../tbPrnCell")));
            evil.write("evil");
            evil.close();
            zip.close();
        }

        // An empty database is needed here: opening a new one would already run the creation and
        // its import, and the error text could not be examined.
        PELLAM_OPEN_EMPTY_DB();
        const QString error = CreateDatabaseContent("200301", "测试单位");
        QVERIFY2(error.contains(expect), qPrintable(error));
        // Database creation is one transaction: nothing of it is left.
        QCOMPARE(SqlDialect::TableNames(), QStringList());
        // Seen from the working folder, the climbing name points to its parent, where no such file
        // may appear.
        QVERIFY(!QFileInfo::exists(QDir::current().filePath("../tbPrnCell")));
    }

private:
    QString m_oldDir;
    // Replaced in init() and released in cleanup(), so no test sees an archive left by another.
    std::unique_ptr<QTemporaryDir> m_dir;
};

PELLAM_DB_TEST(tst_DefaultPrintSchemes)
#include "tst_DefaultPrintSchemes.moc"
