// Worksheet import benchmark: 50,000 materials from an .xlsx file into an
// empty material archive, against what the import cannot do without:
// reading the same sheet with the worksheet reader and inserting its rows
// with one bare prepared statement, in one transaction.
//
//   bench_import [materials [folder]]
//
// Runs on a SQLite file and, when PELLAM_TEST_PG_HOST (with _PORT and _USER)
// names a server, on PostgreSQL. Each measurement runs twice; the faster
// run counts.
#include "BenchCommon.h"
#include "Worksheet.h"
#include "XlsxFixture.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_ExcelImport.h"
#include "fun_ImportLayouts.h"
#include "fun_SQLPublic.h"

#include <QFileInfo>

namespace {

using Bench::Fail;

void WriteSheet(const QString &path, int count)
{
    XlsxFixture::TRows rows;
    QVariantList header;
    for (const TImportColumn &c : MaterialImportLayout().columns)
        header << c.header;
    rows << header;
    for (int i = 0; i < count; ++i) {
        const QString code = QStringLiteral("%1").arg(i + 1, 9, 10, QChar(u'0'));
        rows << QVariantList{code, QStringLiteral("HH%1").arg(i), QStringLiteral("材料%1").arg(i),
                             QStringLiteral("69%1").arg(i, 11, 10, QChar(u'0')), QStringLiteral("上海"),
                             QStringLiteral("M%1").arg(i % 50), 0.13, QStringLiteral("个"),
                             QStringLiteral("箱"), 12, QVariant(), QVariant(), 3, 1, 1.25 + i % 7,
                             QVariant(), 100, 10, QVariant(), 365, QStringLiteral("一号库")};
    }
    if (!XlsxFixture::Write(path, rows))
        Fail(QStringLiteral("cannot write %1").arg(path));
}

void ClearMaterials()
{
    TTransaction t;
    ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable(QStringLiteral("clda"))));
    t.Commit();
}

// The import as the archive windows run it.
qint64 TimeImport(const QString &path, int count)
{
    ClearMaterials();
    QElapsedTimer t;
    t.start();
    TWorksheet sheet;
    if (const QString e = ReadWorksheet(path, sheet); !e.isEmpty())
        Fail(e);
    const TImportResult r = ImportWorksheet(sheet, MaterialImportLayout(), TImportMode::Skip);
    const qint64 ns = t.nsecsElapsed();
    if (r.status != TImportResult::TStatus::Done || r.inserted != count)
        Fail(QStringLiteral("import: %1").arg(r.text));
    return ns;
}

// The floor: the reader and one bare prepared INSERT per row.
qint64 TimeBare(const QString &path, int count)
{
    ClearMaterials();
    const TImportLayout layout = MaterialImportLayout();
    QStringList columns;
    QStringList marks;
    for (const TImportColumn &c : layout.columns) {
        columns << c.column;
        marks << QStringLiteral("?");
    }
    // The columns that hold numbers, bound as numbers as the import binds them.
    const QList<int> numbers = {6, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    QElapsedTimer t;
    t.start();
    TWorksheet sheet;
    if (const QString e = ReadWorksheet(path, sheet); !e.isEmpty())
        Fail(e);
    TTransaction transaction;
    QSqlQuery q(DM.g_conn);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(CurTable(QStringLiteral("clda")), columns.join(u','), marks.join(u','))))
        Fail(q.lastError().text());
    for (int r = 2; r <= count + 1; ++r) {
        for (int c = 0; c < int(layout.columns.size()); ++c) {
            const QString text = sheet.Cell(r, c + 1);
            if (numbers.contains(c))
                q.bindValue(c, text.toDouble());
            else
                q.bindValue(c, text.isNull() ? QStringLiteral("") : text);
        }
        if (!q.exec())
            Fail(q.lastError().text());
    }
    transaction.Commit();
    return t.nsecsElapsed();
}

void Measure(const char *kind, const QString &path, int count)
{
    Bench::CreateContent();
    const qint64 bare = Bench::BestOfTwo([&] { return TimeBare(path, count); });
    const qint64 import = Bench::BestOfTwo([&] { return TimeImport(path, count); });
    QElapsedTimer t;
    t.start();
    QString rebuildError;
    if (!RebuildCodeLevelsInTransaction(CurTable(QStringLiteral("clda")), QStringLiteral("CLJB"),
                                        QStringLiteral("clbm"), &rebuildError))
        Fail(rebuildError);
    const qint64 rebuild = t.nsecsElapsed();
    std::printf("%-10s import %7.2f s   reader + bare inserts %7.2f s   ratio %.2f   "
                "(the archive's level rebuild afterwards %.2f s)\n",
                kind, import / 1e9, bare / 1e9, double(import) / double(bare), rebuild / 1e9);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = Bench::CountArg(argc, argv, 1, 50000);
    const auto dir = Bench::WorkFolder(argc, argv, 2);
    const QString path = dir->filePath(QStringLiteral("materials.xlsx"));
    WriteSheet(path, count);
    std::printf("%d materials of 21 columns from an .xlsx file of %lld bytes\n", count,
                QFileInfo(path).size());
    Bench::OnBothKinds(*dir, QStringLiteral("import"),
                       [&](const char *kind, const Bench::TOpen &open) {
                           open(0);
                           Measure(kind, path, count);
                       });
    return 0;
}
