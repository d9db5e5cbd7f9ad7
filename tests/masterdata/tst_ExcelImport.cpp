/*
 * Runs imports of master data sheets against a test database and checks what they report and what
 * they leave in the tables. A test builds rows in memory and writes them as an .xlsx, takes a
 * stored .xls, or fills a TWorksheet directly; the sheet then goes to ImportWorksheet with a
 * layout and a mode. The result's status, title, text and counts are compared first, then the
 * table itself, through Dump, Count or a single query. Each test function and each data row starts
 * from init, so rows written by one test are not counted on by another.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "XlsxFixture.h"
#include "test_paths.h"

#include "Worksheet.h"
#include "dmd_DataModule.h"
#include "fun_ImportLayouts.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The caption "与标准单位比率" stands here twice, so a column of this sheet can't be told by its caption
// alone; position matters. MaterialRow gives its 21 values in this same order, and rowChecks
// changes cells by index (6 is the tax rate, 12 the level).
const QStringList kMaterialHeader = {
    "货物编码", "货物货号", "货物名称", "货物条码", "货物产地", "规格型号", "货物税率",
    "标准计量单位", "二级计量单位", "与标准单位比率", "三级计量单位", "与标准单位比率", "级别",
    "是否末级", "最后进价", "计划成本", "最高库存", "最低库存", "材料类别", "保质期", "所属仓库"};

// The values stay QString, so a code such as "01" is handed on with its leading zero and is not
// turned into a number.
QVariantList Texts(const QStringList &texts)
{
    QVariantList row;
    for (const QString &t : texts)
        row << t;
    return row;
}

// The rows of tests/data/worksheet/make_xls.py, so the .xls and the .xlsx
// imports can be compared.
QVariantList MaterialRow(int i, const QString &code)
{
    // The index i must be 0 to 4, because names.at(i) has only five entries; a caller with more
    // rows has to wrap it, as the blank code test does with i % 5.
    static const QStringList names = {"紧固件", "螺丝", "螺母", "钢材", "角钢"};
    // Three characters give level 1 and any other length level 2: "001" is 1, "001001" is 2, and
    // the placeholder "x" is also 2.
    const int level = code.size() == 3 ? 1 : 2;
    return {code, QStringLiteral("HH%1").arg(i), names.at(i), QStringLiteral("690000000%1").arg(i),
            QStringLiteral("上海"), QStringLiteral("M%1").arg(i + 6), 0.13, QStringLiteral("个"),
            QVariant(), QVariant(), QVariant(), QVariant(), level, QVariant(), 1.5 * (i + 1),
            QVariant(), 100, 10, QVariant(), 365, QStringLiteral("一号库")};
}

// The header is sheet row 1, so the materials are rows 2 to 6. Each parent code comes before its
// children, 001 before 001001.
XlsxFixture::TRows FiveMaterials()
{
    XlsxFixture::TRows rows{Texts(kMaterialHeader)};
    const QStringList codes = {"001", "001001", "001002", "002", "002001"};
    for (int i = 0; i < codes.size(); ++i)
        rows << MaterialRow(i, codes.at(i));
    return rows;
}

// Every row of a period table in key order, each value as text.
QList<QStringList> Dump(const QString &suffix, const QString &order)
{
    // The order has to name the whole key. With ties the database may return rows in any order,
    // and two dumps of equal tables could differ.
    QSqlQuery q = ExecSql(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(CurTable(suffix), order));
    QList<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c) {
            const QVariant v = q.value(c);
            // Both kinds give numbers back in their own types.
            bool isNumber = false;
            // Numbers are brought to one form, so 3 and 3.0 both become "3". Values that are
            // already strings are left alone, or the code "001" would turn into "1".
            // QString::number keeps six significant digits, so smaller differences don't show in a
            // dump, and NULL and empty text both come out as an empty string.
            const double d = v.toString().toDouble(&isNumber);
            row << (isNumber && v.typeId() != QMetaType::QString ? QString::number(d) : v.toString());
        }
        rows << row;
    }
    return rows;
}

int Count(const QString &suffix)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(CurTable(suffix))).toInt();
}

} // namespace

// QtTest runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. Import and Write stand outside that section, so they are plain
// helpers and never run as tests.
class tst_ExcelImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    TImportResult Import(const QString &path, const TImportLayout &layout, TImportMode mode)
    {
        TWorksheet sheet;
        const QString e = ReadWorksheet(path, sheet);
        // A reading error is turned into a Failed result carrying the reader's message, so tests
        // look at one kind of result whether the file or the import went wrong.
        if (!e.isEmpty()) {
            TImportResult r;
            r.status = TImportResult::TStatus::Failed;
            r.text = e;
            return r;
        }
        return ImportWorksheet(sheet, layout, mode);
    }

    QString Write(const QString &name, const XlsxFixture::TRows &rows)
    {
        // The directory is shared by all tests of the class, and names such as pos.xlsx and
        // checks.xlsx are used more than once. Writing must therefore replace the earlier file, or
        // a test would import another test's rows.
        const QString path = m_dir.filePath(name);
        return XlsxFixture::Write(path, rows) ? path : QString();
    }

private slots:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        // The material tests count from zero, so the archive is emptied here. The tests of ckda,
        // cwda and clyda compare the whole table without emptying it, and so rely on a new
        // database having no rows there; those of bmda compare the count before and after instead.
        ExecSql(QStringLiteral("DELETE FROM %1").arg(CurTable("clda")));
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // Five materials into an empty archive; again with skip writes nothing;
    // with overwrite the rows are those of the first import again. The .xls
    // file of the same rows gives the same archive.
    void materialsSkipAndOverwrite_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("xls") << "xls";
    }
    void materialsSkipAndOverwrite()
    {
        QFETCH(QString, format);
        const QString path = format == u"xls"
                                 ? QStringLiteral(PELLAM_TEST_DATA_DIR "/worksheet/materials5.xls")
                                 : Write("materials5.xlsx", FiveMaterials());
        TImportResult r = Import(path, MaterialImportLayout(), TImportMode::Skip);
        // The text is compared before the status because a mismatch then prints the import's own
        // message, which tells more than a differing status.
        QCOMPARE(r.text, QString());
        QCOMPARE(r.status, TImportResult::TStatus::Done);
        QCOMPARE(r.inserted, 5);
        const QList<QStringList> first = Dump("clda", "f_clbm");
        QCOMPARE(first.size(), 5);
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_clmc FROM %1 WHERE f_clbm = '001002'")
                                 .arg(CurTable("clda")))
                     .toString(),
                 QStringLiteral("螺母"));
        // Code 001001 is index 1 of the fixture: level 2 from its six characters, and a last price
        // of 1.5 * 2 = 3.0. The cells for planned cost and second unit are empty; they must read
        // back as 0 and as empty text.
        QSqlQuery row = ExecSql(
            QStringLiteral("SELECT f_clsl, f_jb, f_mj, f_zhjj, f_jhcb, f_bzq, f_jldw2, f_ssck FROM %1 "
                           "WHERE f_clbm = '001001'")
                .arg(CurTable("clda")));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toDouble(), 0.13);
        QCOMPARE(row.value(1).toInt(), 2);
        QCOMPARE(row.value(2).toInt(), 1); // empty "是否末级"
        QCOMPARE(row.value(3).toDouble(), 3.0);
        QCOMPARE(row.value(4).toDouble(), 0.0);
        QCOMPARE(row.value(5).toInt(), 365);
        QCOMPARE(row.value(6).toString(), QString());
        QCOMPARE(row.value(7).toString(), QStringLiteral("一号库"));

        // Every row is made to differ from the sheet first. Otherwise a skip that wrongly rewrote
        // the rows would leave the same dump and go unnoticed.
        ExecSql(QStringLiteral("UPDATE %1 SET f_clmc = '改过', f_zgkc = 7").arg(CurTable("clda")));
        const QList<QStringList> changed = Dump("clda", "f_clbm");
        r = Import(path, MaterialImportLayout(), TImportMode::Skip);
        QCOMPARE(r.status, TImportResult::TStatus::Done);
        QCOMPARE(r.skipped, 5);
        QCOMPARE(r.inserted, 0);
        QCOMPARE(Dump("clda", "f_clbm"), changed);

        r = Import(path, MaterialImportLayout(), TImportMode::Overwrite);
        QCOMPARE(r.status, TImportResult::TStatus::Done);
        QCOMPARE(r.replaced, 5);
        // Equality with the first dump shows that overwriting restores the changed columns and
        // adds no rows.
        QCOMPARE(Dump("clda", "f_clbm"), first);
    }

    // 25 rows whose code is only blanks: the first 21 problems and two
    // "……" lines, and nothing written.
    void problemsAreCutAfterTwenty_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("xls") << "xls";
    }
    void problemsAreCutAfterTwenty()
    {
        QFETCH(QString, format);
        QString path = QStringLiteral(PELLAM_TEST_DATA_DIR "/worksheet/materials25-blank-code.xls");
        if (format == u"xlsx") {
            XlsxFixture::TRows rows{Texts(kMaterialHeader)};
            for (int i = 0; i < 25; ++i) {
                QVariantList row = MaterialRow(i % 5, QStringLiteral("x"));
                // A blank and not an empty cell: an empty cell in column 1 would end the data
                // rows, and the sheet would have nothing to check.
                row[0] = QStringLiteral(" ");
                rows << row;
            }
            path = Write("blank.xlsx", rows);
        }
        const TImportResult r = Import(path, MaterialImportLayout(), TImportMode::Overwrite);
        QCOMPARE(r.status, TImportResult::TStatus::Refused);
        QCOMPARE(r.title, QStringLiteral("信息"));
        QStringList expected;
        // Sheet row 1 is the header, so the 25 data rows are rows 2 to 26. Rows 2 to 22 make the
        // 21 reported problems; rows 23 to 26 are not named.
        for (int n = 2; n <= 22; ++n)
            expected << QStringLiteral("第%1行货物编码不能为空").arg(n);
        expected << "……" << "……";
        QCOMPARE(r.text, ImportHeadingPlain() + "\n\n" + expected.join(u'\n'));
        QCOMPARE(Count("clda"), 0);
    }

    // One right caption is enough; none refuses the sheet. The data rows end
    // at the first empty cell of column 1.
    void headerAndExtent()
    {
        // Only "仓库编号" is a right caption here; the other four are wrong. Row 4 has an empty first
        // cell, so "04" in row 5 is never reached and the import counts two rows.
        XlsxFixture::TRows rows{Texts({"仓库编号", "名字", "x", "y", "z"}),
                                Texts({"01", "一号库"}),
                                Texts({"02", "二号库"}),
                                Texts({"", "空行"}),
                                Texts({"04", "四号库"})};
        TImportResult r = Import(Write("rooms.xlsx", rows), StoreRoomImportLayout(), TImportMode::Skip);
        QCOMPARE(r.status, TImportResult::TStatus::Done);
        QCOMPARE(r.rows, 2);
        QCOMPARE(Dump("ckda", "f_ckbm"),
                 (QList<QStringList>{{"01", "一号库", "", "", ""}, {"02", "二号库", "", "", ""}}));

        // Only the header changes, so the refusal can't come from the data. Captions that are
        // merely close, such as "负责" for "负责人" or "IP" for "IP地址", don't count as right.
        rows[0] = Texts({"编号", "名称", "负责", "电话号", "IP"});
        r = Import(Write("wrong.xlsx", rows), StoreRoomImportLayout(), TImportMode::Skip);
        QCOMPARE(r.status, TImportResult::TStatus::Refused);
        QCOMPARE(r.text, QStringLiteral("Excel数据格式错误！"));
        QCOMPARE(r.title, QStringLiteral("提示窗口"));
    }

    // The messages of the layouts, in their order, with the engine's own
    // checks of numbers and lengths after them.
    void rowChecks_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<XlsxFixture::TRows>("rows");
        QTest::addColumn<QStringList>("problems");
        // All checks of a row are reported, not just the first: the blank code in row 2 gives
        // three lines, and the trimmed code leaves nothing after the colon. "0011" fits no level
        // length, while "001001" in row 5 is good and adds no line.
        QTest::newRow("department")
            << "department"
            << XlsxFixture::TRows{Texts({"部门编码", "部门名称", "负责人", "级别", "末级否"}),
                                  Texts({" ", ""}), Texts({"0011", "销售"}), Texts({"001", ""}),
                                  Texts({"001001", "一科"})}
            << QStringList{"第2行部门编码不能为空", "第2行部门编码:不符合编码级别定义",
                           "第2行部门编码:的部门名称不能为空", "第3行部门编码:0011不符合编码级别定义",
                           "第4行部门编码:001的部门名称不能为空"};
        // Only the first two captions are real. The placeholders 列3 to 列21 fill the width, which
        // works because one right caption is enough.
        QStringList supplierHeader{"供应商编码", "供应商名称"};
        for (int i = 3; i <= 21; ++i)
            supplierHeader << QStringLiteral("列%1").arg(i);
        QTest::newRow("supplier")
            << "supplier"
            << XlsxFixture::TRows{Texts(supplierHeader), Texts({"1234", "甲"}), Texts({"001", " "})}
            << QStringList{"第2行供应商编码:1234不符合编码级别定义",
                           "第3行供应商编码:001的供应商名称不能为空"};
        // "0123456789012" has 13 characters, one over the limit of 12. The missing name in row 2
        // is the layout's message, the length in row 3 the general one.
        QTest::newRow("store room")
            << "storeroom"
            << XlsxFixture::TRows{Texts({"仓库编号", "仓库名称", "负责人", "电话", "IP地址"}),
                                  Texts({"01", " "}), Texts({"0123456789012", "长"})}
            << QStringList{"第2行仓库编码:01的仓库名称不能为空", "第3行仓库编号超过12个字符"};
        // The same 13 characters give a different text here, one that quotes the code, and no
        // second line about the length.
        QTest::newRow("position")
            << "position"
            << XlsxFixture::TRows{Texts({"仓库编码", "仓位编码", "备注"}), Texts({"01", " "}),
                                  Texts({"01", "0123456789012"})}
            << QStringList{"第2行仓位编码不能为空", "第3行仓位编码0123456789012长于12个字符，单据中存放不下，请缩短"};
        QTest::newRow("keeper")
            << "keeper"
            << XlsxFixture::TRows{Texts({"业务员编码", "业务员名称", "部门编码"}), Texts({"0001", ""})}
            << QStringList{"第2行业务员编码:0001的业务员名称不能为空"};
        XlsxFixture::TRows material{Texts(kMaterialHeader), MaterialRow(0, "001")};
        // Index 6 is the tax rate, which must be a number, and index 12 the level, which must be
        // whole: 1.5 is a number and is still refused.
        material[1][6] = QStringLiteral("abc");
        material[1][12] = 1.5;
        QTest::newRow("material numbers")
            << "material" << material
            << QStringList{"第2行货物税率应为数字：abc", "第2行级别应为整数：1.5"};
    }
    void rowChecks()
    {
        QFETCH(QString, layout);
        QFETCH(XlsxFixture::TRows, rows);
        QFETCH(QStringList, problems);
        // A layout name that matches none of the comparisons falls through to the material layout,
        // so a new data row needs its own branch here.
        const TImportLayout l = layout == u"department"  ? DepartmentImportLayout()
                                : layout == u"storeroom" ? StoreRoomImportLayout()
                                : layout == u"position"  ? StoreRoomPositionImportLayout()
                                : layout == u"keeper"    ? MaterialManImportLayout()
                                : layout == u"supplier"  ? SupplierImportLayout()
                                                         : MaterialImportLayout();
        const int before = Count(l.suffix);
        const TImportResult r = Import(Write("checks.xlsx", rows), l, TImportMode::Skip);
        QCOMPARE(r.status, TImportResult::TStatus::Refused);
        // The text is a one-line heading, an empty line and then the problems, so the problems
        // start at index 2.
        QCOMPARE(r.text.split(u'\n').mid(2), problems);
        // One bad row keeps out the whole sheet: the good department row 001001 must not be
        // written either.
        QCOMPARE(Count(l.suffix), before);
    }

    // A formula of an imported column saved without its result is named by
    // its cell; one outside the layout's columns is no problem. A long cell
    // is quoted by its first 100 characters.
    void uncomputedFormulasAndLongCells()
    {
        // The sheet is filled directly, without a file, so formulas without a result can be placed
        // at chosen cells. Rows and columns count from 1, hence c + 1, and cell (2, 2) is B2.
        TWorksheet sheet;
        const QStringList header{"部门编码", "部门名称", "负责人", "级别", "末级否"};
        for (int c = 0; c < header.size(); ++c)
            sheet.SetCell(1, c + 1, header.at(c));
        sheet.SetCell(2, 1, QStringLiteral("001"));
        sheet.SetUncomputed(2, 2);
        sheet.SetUncomputed(2, 9);
        sheet.SetCell(3, 1, QString(300, u'9'));
        sheet.SetCell(3, 2, QStringLiteral("二部"));
        const TImportResult r = ImportWorksheet(sheet, DepartmentImportLayout(), TImportMode::Skip);
        QCOMPARE(r.status, TImportResult::TStatus::Refused);
        const QStringList lines = r.text.split(u'\n').mid(2);
        QCOMPARE(lines.first(),
                 QStringLiteral("第2行部门名称（单元格B2）是没有计算结果的公式，请先用电子表格程序打开并保存该文件"));
        // Looked up anywhere in the list, since other problems may stand around it; only the
        // formula's line is fixed to the first place.
        QVERIFY(lines.contains(QStringLiteral("第3行部门编码:") + QString(100, u'9') +
                               QStringLiteral("……不符合编码级别定义")));
    }

    // Thirty departments without a name: the check stops after the 21st.
    void departmentCutAndDefaults()
    {
        XlsxFixture::TRows rows{Texts({"部门编码", "部门名称", "负责人", "级别", "末级否"})};
        // Codes 001 to 030 are padded to three digits so that they fit the first level, which
        // leaves the missing name as each row's only problem.
        for (int i = 1; i <= 30; ++i)
            rows << Texts({QStringLiteral("%1").arg(i, 3, 10, QChar(u'0'))});
        const int before = Count("bmda");
        TImportResult r = Import(Write("dept.xlsx", rows), DepartmentImportLayout(), TImportMode::Skip);
        QCOMPARE(r.status, TImportResult::TStatus::Refused);
        QStringList lines = r.text.split(u'\n');
        QCOMPARE(lines.first(), ImportHeadingLevels());
        // Heading and empty line, 21 problems and two "……" lines make 25. The last problem is at
        // index 2 + 20 = 22, and belongs to sheet row 22 with code 021.
        QCOMPARE(lines.size(), 2 + 21 + 2);
        QCOMPARE(lines.at(22), QStringLiteral("第22行部门编码:021的部门名称不能为空"));
        QCOMPARE(Count("bmda"), before);

        rows = {Texts({"部门编码", "部门名称", "负责人", "级别", "末级否"}),
                Texts({"901", "九部", "", " ", ""})};
        r = Import(Write("dept2.xlsx", rows), DepartmentImportLayout(), TImportMode::Skip);
        QCOMPARE(r.status, TImportResult::TStatus::Done);
        // Blank level and last-level cells get their defaults: 901 has three characters, so f_jb
        // is 1, and f_mj becomes 1. The sum 1 + 10 * 1 = 11 checks both columns in one query.
        QCOMPARE(SelectValue(QStringLiteral("SELECT f_jb + 10 * f_mj FROM %1 WHERE f_bmbm = '901'")
                                 .arg(CurTable("bmda")))
                     .toInt(),
                 11);

        // Without level lengths no department code can be judged, so the import is refused with
        // this text alone, with no heading or row numbers. This comes last in the function because
        // a department import after it would be refused too.
        SetSysParam(QStringLiteral("BMJB"), QString());
        r = Import(Write("dept2.xlsx", rows), DepartmentImportLayout(), TImportMode::Overwrite);
        QCOMPARE(r.status, TImportResult::TStatus::Refused);
        QCOMPARE(r.text, QStringLiteral("部门级别长度未定义！"));
        QCOMPARE(r.title, QStringLiteral("提示"));
    }

    // The key of positions is store room and position: one code in two
    // store rooms is two rows; a row of the sheet that repeats a key is skipped.
    void positionsKeyedByStoreRoom()
    {
        const XlsxFixture::TRows rows{Texts({"仓库编码", "仓位编码", "备注"}), Texts({"01", "A1", "甲"}),
                                      Texts({"02", "A1", "乙"}), Texts({"01", "A1", "丙"})};
        const TImportResult r =
            Import(Write("pos.xlsx", rows), StoreRoomPositionImportLayout(), TImportMode::Skip);
        QCOMPARE(r.status, TImportResult::TStatus::Done);
        QCOMPARE(r.inserted, 2);
        // Sheet row 4 repeats store room 01 with position A1, so the first one wins and the remark
        // stays "甲", not "丙".
        QCOMPARE(r.skipped, 1);
        QCOMPARE(Dump("cwda", "f_ckbm, f_cwbm"),
                 (QList<QStringList>{{"01", "A1", "甲"}, {"02", "A1", "乙"}}));
    }

    // A statement that fails in the write pass leaves nothing written, also
    // the rows before it and the rows an overwrite deleted.
    void failureRollsBackEverything()
    {
        // An existing keeper with a code from the sheet but another name, so the overwrite has
        // something to replace and the rollback something to bring back.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_clybm, f_clymc, f_bmbm) VALUES ('0001', '老张', '')")
                    .arg(CurTable("clyda")));
        TImportLayout layout = MaterialManImportLayout();
        layout.afterInsert = [](const TImportRow &row) {
            // row.number is the sheet row, so 4 is the third keeper, 0003. By then 0001 has been
            // replaced and 0002 inserted, and both must be undone. The hook is set on a local copy
            // of the layout and affects no other test.
            if (row.number == 4)
                ExecSql(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        };
        const XlsxFixture::TRows rows{Texts({"业务员编码", "业务员名称", "部门编码"}),
                                      Texts({"0001", "小张", "01"}), Texts({"0002", "小李", "01"}),
                                      Texts({"0003", "小王", "01"})};
        const TImportResult r = Import(Write("keepers.xlsx", rows), layout, TImportMode::Overwrite);
        QCOMPARE(r.status, TImportResult::TStatus::Failed);
        QCOMPARE(r.title, QStringLiteral("错误"));
        QVERIFY(!r.text.isEmpty());
        QCOMPARE(Dump("clyda", "f_clybm"), (QList<QStringList>{{"0001", "老张", ""}}));
    }

    // The server ended the program's session: the import says so, and the
    // same import repeated writes its rows.
    void repeatedAfterTheServerEndedTheSession()
    {
        if (TestDatabase::Kind() != TDM::kServer)
            QSKIP("only a server session can be ended");
        // The sessions are ended after init has used the connection and before the first import,
        // so the import itself is the one to meet the lost session. An empty string means that
        // ending them worked.
        QCOMPARE(TestDatabase::EndServerSessions(), QString());
        const QString file =
            Write("pos.xlsx", {Texts({"仓库编码", "仓位编码", "备注"}), Texts({"01", "A1", "甲"})});
        TImportResult r = Import(file, StoreRoomPositionImportLayout(), TImportMode::Skip);
        QCOMPARE(r.status, TImportResult::TStatus::Failed);
        QCOMPARE(r.text, kConnectionLostText);
        // The test does nothing to reconnect in between; the second call has to find a working
        // session by itself.
        r = Import(file, StoreRoomPositionImportLayout(), TImportMode::Skip);
        QCOMPARE(r.status, TImportResult::TStatus::Done);
        QCOMPARE(Dump("cwda", "f_ckbm, f_cwbm"), (QList<QStringList>{{"01", "A1", "甲"}}));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below
// it, as the next line does.
PELLAM_DB_TEST(tst_ExcelImport)
#include "tst_ExcelImport.moc"
