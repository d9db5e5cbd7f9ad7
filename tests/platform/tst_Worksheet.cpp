/*
 * Reads workbook files through ReadWorksheet and compares the texts it leaves in a TWorksheet, or
 * the message it returns. Ordinary workbooks come from XlsxFixture; where the exact XML matters,
 * Sheet wraps the rows, Package adds the fixed parts and WritePackage zips them. The .xls tests
 * read the stored basic.xls, as it is or changed in a copy. An empty returned string means
 * success, so the tests check it before they look at cells. A refused file has to leave a sheet
 * with no rows, and small limits passed in TWorksheetLimits provoke the refusals that depend on
 * size or memory.
 */
#include "Worksheet.h"
#include "TestRegistry.h"
#include "XlsxFixture.h"
#include "test_paths.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

namespace {

// A hand-made .xlsx package: the parts as given, so a test controls every byte.
bool WritePackage(const QString &path, const QList<QPair<QString, QByteArray>> &parts)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &p : parts) {
        // A zip has one entry open for writing at a time. The QuaZipFile lives for one turn of the
        // loop, so its destructor closes the entry before the next part is opened.
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(p.first)))
            return false;
        f.write(p.second);
    }
    // Closing writes the zip's central directory, so the error code is asked for afterwards;
    // before that a failed ending would go unnoticed.
    zip.close();
    return zip.getZipError() == 0;
}

const QByteArray kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// The date1904 flag moves day 0 of every date in the package to 1 January 1904. The sheet's r:id
// is looked up in kWorkbookRels, so the two constants have to agree on rId1.
const QByteArray kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="1"/><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// Two targets are relative to xl/ and the styles target is absolute from the package root, so the
// tests need both forms resolved.
const QByteArray kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/xl/styles.xml"/></Relationships>)";
// A cell's s attribute is a zero-based index into cellXfs: s="1" is the built-in date format 14,
// s="2" a custom date with time, s="3" a plain number. The last one has the letters d and y inside
// quotes only, so a search for date letters that ignores the quotes would take it for a date.
const QByteArray kStyles =
    R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy/m/d h:mm"/><numFmt numFmtId="165" formatCode="&quot;day&quot; 0.00"/></numFmts><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs></styleSheet>)";
// Two strings, at index 0 and 1. The second is split into two runs and carries the phonetic text
// "luo", which must not show up in the cell.
const QByteArray kStrings =
    R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>货物编码</t></si><si><r><rPr><b/></rPr><t>螺</t></r><r><t xml:space="preserve">丝 M6</t></r><rPh sb="0" eb="1"><t>luo</t></rPh></si></sst>)";

// The prolog goes between the XML declaration and the root element, the one place where a DOCTYPE
// may stand; the refusal test for DTDs uses it.
QByteArray Sheet(const QByteArray &rows, const QByteArray &prolog = QByteArray())
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>)" + prolog +
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

// The part names are those the relationship constants point to, so renaming one here means
// changing the constants too. The list is returned by value, and a test may replace a part in it
// before writing.
QList<QPair<QString, QByteArray>> Package(const QByteArray &sheet)
{
    return {{QStringLiteral("_rels/.rels"), kRootRels},
            {QStringLiteral("xl/workbook.xml"), kWorkbook},
            {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
            {QStringLiteral("xl/styles.xml"), kStyles},
            {QStringLiteral("xl/sharedStrings.xml"), kStrings},
            {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}};
}

} // namespace

class tst_Worksheet : public QObject
{
    Q_OBJECT

private:
    // One directory serves all tests of the object and is removed with it. Some names are used
    // more than once, such as cells.xlsx for both data rows and bomb.xlsx in two tests, so each
    // test writes its file before it reads it.
    QTemporaryDir m_dir;
    QString Path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // What libxlsxwriter writes, with shared strings and with inline strings,
    // reads back as the texts the operator sees.
    void xlsxCellTexts_data()
    {
        // Both ways of storing text are held to the same expected table, so the reader may not let
        // the difference show.
        QTest::addColumn<bool>("inlineStrings");
        QTest::newRow("shared strings") << false;
        QTest::newRow("inline strings") << true;
    }
    void xlsxCellTexts()
    {
        QFETCH(bool, inlineStrings);
        const QString path = Path(QStringLiteral("cells.xlsx"));
        // The values sit on the edges of the conversion: leading zeros and outer blanks in texts,
        // cells left out by an empty QVariant, short rows, a negative zero, and sums such as 0.1 +
        // 0.2 whose binary value is not the decimal one. 28 February 1900 is the last day before
        // the leap day that the 1900 date system counts although it never existed.
        const XlsxFixture::TRows rows = {
            {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("数量")},
            {QStringLiteral("0012"), QStringLiteral(" 螺丝 M6 "), 12, 0.13, QDate(2003, 1, 15)},
            {QStringLiteral("0099"), QVariant(), -2.5, 1234567.25, QDate(1900, 2, 28)},
            {QVariant(), QVariant(), 1.0 / 3, 1e-12, QDate(2024, 2, 29)},
            {0.1 + 0.2, 1.15 * 100, -0.0, QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)),
             QDateTime(QDate(2024, 3, 1), QTime(8, 30, 0))},
        };
        QVERIFY(XlsxFixture::Write(path, {{QStringLiteral("S"), rows}}, 0, inlineStrings));
        TWorksheet sheet;
        QCOMPARE(ReadWorksheet(path, sheet), QString());
        QCOMPARE(sheet.RowCount(), 5);
        // Numbers as a spreadsheet shows them (fifteen digits); a time just
        // before midnight stays on its day.
        const QStringList expected[] = {
            {"编码", "名称", "数量", "", ""},
            {"0012", " 螺丝 M6 ", "12", "0.13", "20030115"},
            {"0099", "", "-2.5", "1234567.25", "19000228"},
            {"", "", "0.333333333333333", "1e-12", "20240229"},
            {"0.3", "115", "0", "202403012359", "202403010830"},
        };
        // Cell counts rows and columns from 1, the expected table from 0.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                QCOMPARE(sheet.Cell(r + 1, c + 1), expected[r].at(c));
        // Asking beyond the filled area is allowed and gives an empty text, both below the last
        // row and right of the last column.
        QCOMPARE(sheet.Cell(9, 1), QString());
        QCOMPARE(sheet.Cell(1, 30), QString());
    }

    void xlsxReadsTheActiveSheet()
    {
        const QString path = Path(QStringLiteral("active.xlsx"));
        // The last argument is the zero-based index of the active sheet. It names the second one
        // here, so a reader that takes the first sheet returns "first" and fails.
        QVERIFY(XlsxFixture::Write(path,
                                   {{QStringLiteral("一"), {{QStringLiteral("first")}}},
                                    {QStringLiteral("二"), {{QStringLiteral("second")}}}},
                                   1));
        TWorksheet sheet;
        QCOMPARE(ReadWorksheet(path, sheet), QString());
        QCOMPARE(sheet.Cell(1, 1), QStringLiteral("second"));
    }

    // Rich runs without their phonetic guide, inline rich text, cached
    // formula results, truth values, error values, the 1904 date system,
    // a date with a time of day and cells without a reference.
    void xlsxHandMadeParts()
    {
        const QString path = Path(QStringLiteral("parts.xlsx"));
        // Row 2 is left out on purpose, and the cells of row 5 have no r attribute, so their
        // columns follow from their order alone.
        const QByteArray rows =
            R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
            R"(<c r="C1" t="inlineStr"><is><r><t>内</t></r><r><t>联</t></r></is></c></row>)"
            R"(<row r="3"><c r="A3"><f>1+2</f><v>3</v></c><c r="B3" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>)"
            R"(<c r="C3" t="b"><v>1</v></c><c r="D3" t="e"><v>#N/A</v></c></row>)"
            R"(<row r="4"><c r="A4" s="1"><v>0</v></c><c r="B4" s="2"><v>1.5</v></c>)"
            R"(<c r="C4" s="3"><v>7.25</v></c></row>)"
            R"(<row r="5"><c><v>1</v></c><c t="inlineStr"><is><t>二</t></is></c></row>)";
        QVERIFY(WritePackage(path, Package(Sheet(rows))));
        TWorksheet sheet;
        QCOMPARE(ReadWorksheet(path, sheet), QString());
        QCOMPARE(sheet.Cell(1, 1), QStringLiteral("货物编码"));
        QCOMPARE(sheet.Cell(1, 2), QStringLiteral("螺丝 M6"));
        QCOMPARE(sheet.Cell(1, 3), QStringLiteral("内联"));
        // The missing row reads as empty and does not pull row 3 up: row numbers come from the
        // file, not from counting the rows present.
        QCOMPARE(sheet.Cell(2, 1), QString());
        QCOMPARE(sheet.Cell(3, 1), QStringLiteral("3"));
        QCOMPARE(sheet.Cell(3, 2), QStringLiteral("ab"));
        QCOMPARE(sheet.Cell(3, 3), QStringLiteral("TRUE"));
        QCOMPARE(sheet.Cell(3, 4), QStringLiteral("#N/A"));
        // Serial 0 is the first day of the 1904 system. Serial 1.5 below is one day later plus
        // half a day, hence 2 January at 12:00.
        QCOMPARE(sheet.Cell(4, 1), QStringLiteral("19040101"));
        QCOMPARE(sheet.Cell(4, 2), QStringLiteral("190401021200"));
        // The quoted word in the format does not make this a date, so the number stays as it is.
        QCOMPARE(sheet.Cell(4, 3), QStringLiteral("7.25"));
        QCOMPARE(sheet.Cell(5, 1), QStringLiteral("1"));
        QCOMPARE(sheet.Cell(5, 2), QStringLiteral("二"));
    }

    // Formulas saved without their results (openpyxl writes an empty <v>):
    // the cell reads as empty and is marked; a computed empty text is no
    // such cell. libxlsxwriter's formulas carry 0 as their result.
    void formulasWithoutResults()
    {
        const QString handMade = Path(QStringLiteral("formulas.xlsx"));
        // B1 has no <v> and C1 an empty one, and both count as uncomputed. D1 is also empty but
        // typed as a string, so its result is known to be the empty text. E1 holds a shared
        // formula without text of its own and still has a result.
        QVERIFY(WritePackage(handMade, Package(Sheet(
            R"(<row r="1"><c r="A1"><v>2</v></c><c r="B1"><f>A1*2</f></c><c r="C1"><f>A1+1</f><v></v></c>)"
            R"(<c r="D1" t="str"><f>""</f><v></v></c><c r="E1"><f t="shared" si="0"/><v>5</v></c></row>)"))));
        TWorksheet sheet;
        QCOMPARE(ReadWorksheet(handMade, sheet), QString());
        QCOMPARE(sheet.Cell(1, 1), QStringLiteral("2"));
        QCOMPARE(sheet.Cell(1, 2), QString());
        QVERIFY(sheet.IsUncomputed(1, 2));
        QVERIFY(sheet.IsUncomputed(1, 3));
        QVERIFY(!sheet.IsUncomputed(1, 4));
        QCOMPARE(sheet.Cell(1, 5), QStringLiteral("5"));
        QVERIFY(!sheet.IsUncomputed(1, 5));

        const QString written = Path(QStringLiteral("libformulas.xlsx"));
        // The QByteArray value is written as a formula where a QString is written as text. It
        // reads back as 0 and not 3, since the reader takes the stored result and computes nothing
        // itself.
        QVERIFY(XlsxFixture::Write(written, XlsxFixture::TRows{
                                                {QStringLiteral("编码"), QStringLiteral("数量")},
                                                {QStringLiteral("001"), QByteArray("=1+2")}}));
        QCOMPARE(ReadWorksheet(written, sheet), QString());
        QCOMPARE(sheet.Cell(2, 1), QStringLiteral("001"));
        QCOMPARE(sheet.Cell(2, 2), QStringLiteral("0"));
    }

    // The sheet the workbook shows: the active sheet index of basic.xls's
    // window record set to its second sheet.
    void xlsReadsTheActiveSheet()
    {
        QFile in(QStringLiteral(PELLAM_TEST_DATA_DIR "/worksheet/basic.xls"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray book = in.readAll();
        // The pattern is the record's type 0x003D and its length 0x0012, both little-endian. The
        // length 4 is given explicitly because the literal contains zero bytes, at which a plain C
        // string would end.
        const qsizetype window = book.indexOf(QByteArray("\x3d\x00\x12\x00", 4));
        QVERIFY(window > 0);
        // Four bytes of record header are skipped, then ten bytes of the record's data. The index
        // is a 16-bit little-endian number, so setting its low byte to 1 selects the second sheet.
        book[window + 4 + 10] = 1;
        const QString path = Path(QStringLiteral("active.xls"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(book);
        // The file is closed before the read so that no bytes are still waiting in the QFile
        // buffer.
        out.close();
        TWorksheet sheet;
        QCOMPARE(ReadWorksheet(path, sheet), QString());
        QCOMPARE(sheet.Cell(1, 1), QStringLiteral("not this sheet"));
    }

    // Damaged .xls files: bytes overwritten, record lengths broken, the
    // container's header changed, the file cut. Each is read or refused;
    // none takes this process down.
    void damagedXlsFiles()
    {
        QFile in(QStringLiteral(PELLAM_TEST_DATA_DIR "/worksheet/basic.xls"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray good = in.readAll();
        // The fixed seed gives the same damage on every run, so a failing round can be repeated.
        QRandomGenerator random(26);
        const QString path = Path(QStringLiteral("fuzzed.xls"));
        int refused = 0;
        // Twenty-four rounds give each of the four kinds of damage six turns, each starting from
        // the undamaged bytes.
        for (int n = 0; n < 24; ++n) {
            QByteArray bad = good;
            switch (n % 4) {
            case 0:
                // The first 512 bytes are the container's header. They stay whole here, so the
                // damage reaches the contents and is not stopped at the door.
                for (int i = 0; i < 200; ++i)
                    bad[512 + random.bounded(bad.size() - 512)] = char(random.bounded(256));
                break;
            case 1:
                for (int i = 0; i < 40; ++i) {
                    // The position ends early enough for the second byte to stay inside the array.
                    // FF 7F reads as 32767 in little-endian order, so a pair that lands on a
                    // record length makes the record claim far more than it has.
                    const int at = 512 + random.bounded(bad.size() - 514);
                    bad[at] = char(0xFF);
                    bad[at + 1] = char(0x7F);
                }
                break;
            case 2:
                // The bytes before 0x1C, which begin with the container's signature, are spared;
                // the file is still recognised and the fields after them are put to the test.
                for (int i = 0; i < 4; ++i)
                    bad[0x1C + random.bounded(512 - 0x1C)] = char(random.bounded(256));
                break;
            case 3:
                // The new length lies between 512 and one less than the full size, so the header
                // survives and at least one byte is lost.
                bad.truncate(512 + random.bounded(bad.size() - 512));
                break;
            }
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bad);
            out.close();
            TWorksheet sheet;
            const QString error = ReadWorksheet(path, sheet);
            // Damage can fall on bytes that do not matter to the reader, so a successful read is a
            // valid outcome and its cells are not compared.
            if (error.isEmpty())
                continue;
            ++refused;
            QVERIFY2(error.startsWith(QStringLiteral("Excel文件已损坏，无法读取")) ||
                         error.startsWith(QStringLiteral("所选文件不是Excel工作簿")),
                     qPrintable(error));
            QCOMPARE(sheet.RowCount(), 0);
        }
        // Without one refusal the checks on message and row count above would never have run, and
        // the test would pass while proving nothing.
        QVERIFY(refused > 0);
    }

    // A reader that dies (here: it cannot even start within its memory
    // limit) is a damaged file to the operator, not a crash of the program.
    void readerThatDiesRefusesTheFile()
    {
        TWorksheetLimits limits;
        limits.memoryBytes = 256 * 1024;
        TWorksheet sheet;
        const QString error = ReadWorksheet(QStringLiteral(PELLAM_TEST_DATA_DIR "/worksheet/basic.xls"),
                                            sheet, limits);
        // The message names the file without its directory.
        QCOMPARE(error, QStringLiteral("Excel文件已损坏，无法读取：basic.xls"));
        QCOMPARE(sheet.RowCount(), 0);
    }

    // A shared-string table of millions of one-letter strings: a few
    // hundred kilobytes packed, far more memory as strings. The reader stops
    // at its memory limit and the file is refused.
    void sharedStringBombStopsAtTheMemoryLimit()
    {
        QByteArray strings = R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
        // One entry takes 17 bytes, so 80 MiB hold about 4.9 million strings.
        const QByteArray one = "<si><t>a</t></si>";
        strings.reserve(80 * 1024 * 1024);
        while (strings.size() < 80 * 1024 * 1024)
            strings += one;
        strings += "</sst>";
        // The single cell refers to string 0, which exists. The workbook is well formed, and only
        // the size of its table can get it refused.
        auto parts = Package(Sheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"));
        for (auto &p : parts)
            if (p.first.endsWith(QStringLiteral("sharedStrings.xml")))
                p.second = strings;
        // The array in parts shares its data with this one, so the 80 MiB are released only when
        // both have let go. That happens before the read, as the forked child would otherwise
        // count them too.
        strings.clear();
        strings.squeeze();
        const QString path = Path(QStringLiteral("bomb.xlsx"));
        QVERIFY(WritePackage(path, parts));
        parts.clear();

        TWorksheetLimits limits;
        // One gigabyte is far above the 80 MiB unpacked, so this limit cannot be the one that ends
        // the read; the memory limit below has to.
        limits.maxUnpackedBytes = qint64(1) << 30;
        limits.memoryBytes = 64 * 1024 * 1024;
        TWorksheet sheet;
        QCOMPARE(ReadWorksheet(path, sheet, limits), QStringLiteral("Excel文件已损坏，无法读取：bomb.xlsx"));
        // Its resident memory never passed the data limit by more than the
        // mapped libraries. Between fork and exec a child counts the pages
        // it shares with this process, so the peak of all children is
        // compared with that too (unbounded, the reader takes 350 MB here).
        rusage usage{};
        // This covers children that have ended and been waited for, and ru_maxrss is the peak of
        // the largest of them, not a sum. Linux gives it in kilobytes.
        QCOMPARE(getrusage(RUSAGE_CHILDREN, &usage), 0);
        rusage self{};
        QCOMPARE(getrusage(RUSAGE_SELF, &self), 0);
        // 64 MiB of data limit plus 64 MiB for the libraries make 131072 KB. If this process has
        // itself peaked higher, its own peak is the bound.
        const long bound = std::max<long>(self.ru_maxrss, (64 + 64) * 1024);
        QVERIFY2(usage.ru_maxrss <= bound,
                 qPrintable(QStringLiteral("%1 KB > %2 KB").arg(usage.ru_maxrss).arg(bound)));
    }

    void xlsCellTexts()
    {
        TWorksheet sheet;
        // Read unchanged, the stored file shows its first table and not the sheet that
        // xlsReadsTheActiveSheet switches to. The expected texts belong to that file and change
        // with it.
        QCOMPARE(ReadWorksheet(QStringLiteral(PELLAM_TEST_DATA_DIR "/worksheet/basic.xls"), sheet),
                 QString());
        const QStringList expected[] = {
            {"编码", "名称", "数量", "税率", "日期"},
            {"0012", "螺丝 M6", "12", "0.13", "20030115"},
            {"0099", "", "-2.5", "1234567.25", "19991231"},
        };
        QCOMPARE(sheet.RowCount(), 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                QCOMPARE(sheet.Cell(r + 1, c + 1), expected[r].at(c));
    }

    void refusals_data()
    {
        // The kind selects the branch in refusals and also names the file; the message is only a
        // fragment that the returned text must contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("text file") << "text" << "不是Excel工作簿";
        QTest::newRow("zip without a workbook") << "zip" << "不是Excel工作簿";
        QTest::newRow("truncated xlsx") << "truncated" << "已损坏";
        QTest::newRow("bad shared-string index") << "index" << "已损坏";
        QTest::newRow("broken sheet XML") << "xml" << "已损坏";
        QTest::newRow("DTD") << "dtd" << "DTD";
        QTest::newRow("zip bomb") << "bomb" << "上限";
        QTest::newRow("truncated xls") << "xls" << "已损坏";
        QTest::newRow("missing file") << "missing" << "无法打开";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // The .xls case gets the suffix .xlsx as well and still has to be reported as damaged, so
        // the format must be told from the content. The kind "missing" has no branch below, so its
        // file is never created.
        const QString path = Path(kind + QStringLiteral(".xlsx"));
        TWorksheetLimits limits;
        if (kind == u"text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("编码,名称\n0001,螺丝\n");
        } else if (kind == u"zip") {
            QVERIFY(WritePackage(path, {{QStringLiteral("readme.txt"), "hello"}}));
        } else if (kind == u"truncated") {
            QVERIFY(XlsxFixture::Write(path, XlsxFixture::TRows{{QStringLiteral("a")}, {QStringLiteral("b")}}));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // A zip keeps its directory at the end, so half a file has lost it.
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == u"index") {
            // The string table has the indexes 0 and 1 only, so 7 points past its end.
            QVERIFY(WritePackage(path, Package(Sheet(R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)"))));
        } else if (kind == u"xml") {
            QVERIFY(WritePackage(path, Package(Sheet(R"(<row r="1"><c r="A1"><v>1</c></row>)"))));
        } else if (kind == u"dtd") {
            // The entity b expands to just 40 characters. No size limit is near, so the refusal
            // has to come from the DTD itself.
            const QByteArray dtd = R"(<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>)";
            QVERIFY(WritePackage(path, Package(Sheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&b;</t></is></c></row>)", dtd))));
        } else if (kind == u"bomb") {
            // Compresses to a few kilobytes, unpacks past the limit.
            QByteArray rows;
            const QByteArray row = R"(<row><c t="inlineStr"><is><t>0000000000000000</t></is></c></row>)";
            while (rows.size() < 2 * 1024 * 1024)
                rows += row;
            QVERIFY(WritePackage(path, Package(Sheet(rows))));
            // The packed file is far below the 1 MiB limit set next, so the limit must be applied
            // to the unpacked bytes to catch it.
            QVERIFY(QFileInfo(path).size() < 200 * 1024);
            limits.maxUnpackedBytes = 1024 * 1024;
        } else if (kind == u"xls") {
            QFile in(QStringLiteral(PELLAM_TEST_DATA_DIR "/worksheet/basic.xls"));
            QVERIFY(in.open(QIODevice::ReadOnly));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // This keeps the 512-byte header and 688 bytes after it, enough to be recognised as an
            // .xls but not to be read.
            out.write(in.read(1200));
        }
        TWorksheet sheet;
        // A cell set beforehand shows that a refused read empties the sheet and does not leave old
        // contents for the caller to take as new.
        sheet.SetCell(1, 1, QStringLiteral("left over"));
        const QString error = ReadWorksheet(path, sheet, limits);
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY2(error.contains(QFileInfo(path).fileName()), qPrintable(error));
        QCOMPARE(sheet.RowCount(), 0);
    }
};

PELLAM_TEST(tst_Worksheet)
#include "tst_Worksheet.moc"
