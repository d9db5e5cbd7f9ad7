/*
 * Checks the helpers that prepare queries and grid layouts: accounting periods, code range
 * filters, store scope, work table names, small texts and saved column settings. Cases with a data
 * table run once per row and compare the helper's answer, or the codes a real query returns with
 * the built condition. Some cases change shared state, namely the fixed clock, the operator
 * globals and the settings file. The layout cases also share one settings key, so the case that
 * saves a layout has to run before the one that loads it with a gap.
 */
#include "LinkTestData.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "RecordingPrompter.h"
#include "Registry.h"
#include "cls_GridColumns.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QtTest>

namespace {

// A grid's columns as the layout routines see them.
class TColumns : public IGridColumns
{
public:
    // Title, width and visibility move together when a column is moved, so a position refers to
    // the column now shown there, not to the original one.
    struct TCol
    {
        QString title;
        int width;
        bool visible;
    };
    explicit TColumns(const QStringList &titles)
    {
        // Columns start visible and 50 wide; any other value after a load must have come from the
        // settings.
        for (const QString &t : titles)
            cols.append({t, 50, true});
    }
    int ColumnCount() const override { return int(cols.size()); }
    QString ColumnTitle(int p) const override { return cols.at(p).title; }
    int ColumnWidth(int p) const override { return cols.at(p).width; }
    void SetColumnWidth(int p, int w) override { cols[p].width = w; }
    bool ColumnVisible(int p) const override { return cols.at(p).visible; }
    void SetColumnVisible(int p, bool v) override { cols[p].visible = v; }
    // Takes the column out and puts it in at the new place, so those in between shift by one.
    void MoveColumn(int from, int to) override { cols.move(from, to); }
    QStringList Titles() const
    {
        QStringList t;
        for (const TCol &c : cols)
            t << c.title;
        return t;
    }
    QList<TCol> cols;
};

// Collects the first column of the result in the order of the query, so the SQL needs an ORDER BY
// when the order is compared.
QStringList Codes(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = ExecSql(sql, params);
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

// Both layout cases build their subkeys on this one, which is how the second finds what the first
// has saved.
const QString kKey = "Software\\Orvane\\Vantry\\Columns\\Rkdmx";

} // namespace

class tst_QueryServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PELLAM_OPEN_NEW_DB();
        LinkTestData::Insert();
        // Three closed periods and the open one.
        ExecSql("UPDATE tbxtjzq SET f_qsrq = '20030101', f_jsrq = '20030131' WHERE f_jzq = '200301'");
        // The open period ends at 99999999, which sorts after every real date text, so any later
        // day falls into it.
        ExecSql("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq) VALUES "
                "('200302', '20030201', '20030228'), ('200303', '20030301', '20030331'), "
                "('200304', '20030401', '99999999')");
    }
    void cleanupTestCase()
    {
        // Takes back the fixed time that periodDates and workTableNameIsSafe leave set.
        SetTestNow({});
        TestDatabase::CloseAndDrop();
    }
    void init() { Prompt::ClearShown(); }

    void periodLists_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("list");
        QTest::newRow("inside the open period") << "20030501" << "20030510" << "200304";
        QTest::newRow("three closed periods") << "20030115" << "20030315" << "200301;200302;200303";
        QTest::newRow("inside one") << "20030210" << "20030220" << "200302";
        // The range starts on the last day of 200301 and ends on the first day of 200302; touching
        // a period by one day is enough to list it.
        QTest::newRow("bounds inclusive") << "20030131" << "20030201" << "200301;200302";
        QTest::newRow("before the first") << "20020101" << "20021231" << "";
    }
    void periodLists()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, list);
        QCOMPARE(GetPeriodList(from, to), list);
        // Both functions have to give the same list for the same dates.
        QCOMPARE(GetStatPeriodList(from, to), list);
    }

    void periodDates()
    {
        QCOMPARE(GetPeriodStartText("200302"), QString("20030201"));
        // An unknown period gives an empty text.
        QCOMPARE(GetPeriodStartText("209912"), QString());
        QCOMPARE(GetFirstPeriodDate(), QString("2003.01.01"));
        SetTestNow(QDateTime(QDate(2003, 2, 5), QTime(13, 4, 5)));
        QCOMPARE(GetTodayText(), QString("2003.02.05"));
    }

    void codeRangeFilter_data()
    {
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<QStringList>("codes");
        // An item without a bar is a prefix: 001001 finds itself and the two codes below it, but
        // not 001002.
        QTest::newRow("prefixes") << "001001,002" << QStringList({"001001", "001001001", "001001002", "002"});
        QTest::newRow("range of level 1") << "002|003" << QStringList({"002", "003"});
        // The prefix need not be a whole level: 0010020 finds 001002001 but not 001002. The range
        // 003|005 gives two codes, as the data has no 004.
        QTest::newRow("prefix and range") << "0010020,003|005" << QStringList({"001002001", "003", "005"});
        // An empty item is dropped, never an empty prefix that matches all.
        QTest::newRow("empty item") << "002," << QStringList({"002"});
        QTest::newRow("empty items only") << "," << QStringList();
        QTest::newRow("percent is literal") << "%" << QStringList();
        // The quotes stay part of the value looked for and do not end the SQL text; otherwise the
        // OR would bring back every row.
        QTest::newRow("quote is a value") << "0' OR '1'='1" << QStringList();
    }
    void codeRangeFilter()
    {
        QFETCH(QString, ranges);
        QFETCH(QStringList, codes);
        QVariantList params;
        // The call appends its values to params while it builds the text, so both have to go to
        // the same query. The alias da must match the one in the FROM clause.
        const QString condition = BuildCodeRangeFilter(ranges, "da", "f_clbm", params);
        QVERIFY(condition.startsWith(" and ("));
        QCOMPARE(Codes("SELECT da.f_clbm FROM tb200301_clda da WHERE 1 = 1" + condition +
                           " ORDER BY da.f_clbm",
                       params),
                 codes);
        QVariantList none;
        // No range at all means no condition, so nothing is filtered. That differs from a lone
        // comma, which does give a condition, one that no row meets.
        QCOMPARE(BuildCodeRangeFilter("", "da", "f_clbm", none), QString());
    }

    void codeRangeCheck_data()
    {
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<bool>("refused");
        QTest::newRow("sound") << "001|005" << false;
        QTest::newRow("prefixes only") << "001,002" << false;
        QTest::newRow("reversed") << "005|001" << true;
        QTest::newRow("two lengths") << "01|005" << true;
        // Every item is checked, not just the first: 001|002 is fine, but 9|10 mixes two lengths.
        QTest::newRow("second item bad") << "001|002,9|10" << true;
    }
    void codeRangeCheck()
    {
        QFETCH(QString, ranges);
        QFETCH(bool, refused);
        TRecordingPrompter prompter;
        // The result is true when the input is refused, not when it is sound.
        QCOMPARE(CheckCodeRange(ranges, prompter.Prompter()), refused);
        QCOMPARE(prompter.shown.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(prompter.shown.first().text,
                     QString("请正确输入编码并将范围规定在同一级,如（001|005）"));
            QCOMPARE(prompter.shown.first().title, QString("提示"));
        }
        // The message goes to the prompter handed in; nothing may reach the shared prompt as well.
        QVERIFY(Prompt::Shown().isEmpty());
    }

    void storeScope_data()
    {
        QTest::addColumn<QString>("operatorStore");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("need");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("bound, inside") << "01" << true << "0102" << false << true;
        QTest::newRow("bound, outside") << "01" << true << "02" << true << false;
        // The operator's store has to be the beginning of the code: 101 contains 01 but does not
        // start with it.
        QTest::newRow("bound, contains only") << "01" << true << "101" << true << false;
        QTest::newRow("bound, no filter") << "01" << false << "" << true << false;
        QTest::newRow("unbound") << "" << true << "02" << false << true;
        // The two answers are not simply opposites: without a filter an unbound operator still
        // gets true for need, yet is allowed to go on.
        QTest::newRow("unbound, no filter") << "" << false << "" << true << true;
    }
    void storeScope()
    {
        QFETCH(QString, operatorStore);
        QFETCH(bool, given);
        QFETCH(QString, code);
        QFETCH(bool, need);
        QFETCH(bool, allowed);
        // The helpers read the operator's store from this global. It is cleared at the end so that
        // later cases run unbound.
        g_sOperatorStore = operatorStore;
        QCOMPARE(NeedStoreFilter(given, code), need);
        QCOMPARE(CheckStoreScope(given, code), allowed);
        g_sOperatorStore.clear();
    }

    void workTableNameIsSafe()
    {
        SetTestNow(QDateTime(QDate(2003, 2, 5), QTime(13, 4, 5)));
        g_sOperatorCode = "0'1; x";
        const QString name = GetWorkTableName();
        // Quote, semicolon and blank are dropped from the operator code, leaving 01x, and the
        // fixed time follows down to the second.
        QCOMPARE(name, QString("temp01x20030205130405"));
        // Creating and dropping a table shows that the database accepts the name without quoting.
        ExecSql("CREATE TABLE " + name + " (f_a varchar(2))");
        ExecSql("DROP TABLE " + name);
        g_sOperatorCode.clear();
    }

    void smallTexts()
    {
        // The result is the padding plus the second text, without the first. The first text and
        // the padding together fill 75 bytes: 3 and 72 for abc, 4 and 71 for 仓库. A text already
        // longer than that gets no padding.
        QCOMPARE(IndentToColumn(QString(80, 'x'), "B"), QString("B"));
        QCOMPARE(IndentToColumn("abc", "B"), QString(72, ' ') + "B");
        QCOMPARE(IndentToColumn("仓库", "B"), QString(71, ' ') + "B"); // four bytes
        QCOMPARE(GetInTypeNames(), QString("购进;退回;"));
        QCOMPARE(GetOutTypeNames(), QString("出库;退回;借用;"));
        // The code is the zero-based place in the list of names: 借用 is third among the out types,
        // hence 2, and is no in type, hence -1.
        QCOMPARE(GetOutTypeCode("借用"), 2);
        QCOMPARE(GetInTypeCode("借用"), -1);
        QCOMPARE(GetDecimalFormat(1), QString("0.") + QString(g_iPriceDecimals, '0'));
        QVERIFY(GetWaitAviPath().endsWith("/avi/Orvane.avi"));
        // A leaf has to exist and have nothing below it: 001 has children, while the empty code
        // and 999 are not in the data.
        QVERIFY(IsLeafGoods("002"));
        QVERIFY(!IsLeafGoods("001"));
        QVERIFY(!IsLeafGoods(""));
        QVERIFY(!IsLeafGoods("999"));
    }

    void layoutIsSavedAndLoaded()
    {
        const QString widths = kKey + "\\colwidths", order = kKey + "\\ColIndex",
                      visible = kKey + "\\ColVisible";
        TColumns saved({"编码", "名称", "数量", "金额"});
        saved.SetColumnWidth(0, 64);
        saved.SetColumnWidth(1, 120);
        saved.MoveColumn(3, 0); // 金额 编码 名称 数量
        // After the move, position 2 holds 名称, so that is the column saved as hidden, with its
        // width of 120.
        saved.SetColumnVisible(2, false);
        TRecordingPrompter prompter;
        QVERIFY(SaveGridColWidths(saved, widths, prompter.Prompter()));
        QVERIFY(prompter.shown.isEmpty());
        QVERIFY(SaveGridOrderAndVisibility(saved, order, visible));

        TColumns loaded({"编码", "名称", "数量", "金额"});
        // The widths subkey is found whatever the letter case.
        LoadGridLayout(loaded, kKey + "\\ColWidths", order, visible);
        // The second grid starts in the original order with default widths, so equal titles,
        // widths and visibility can only come from the settings.
        QCOMPARE(loaded.Titles(), saved.Titles());
        for (int p = 0; p < 4; ++p) {
            QCOMPARE(loaded.ColumnWidth(p), saved.ColumnWidth(p));
            QCOMPARE(loaded.ColumnVisible(p), saved.ColumnVisible(p));
        }
    }

    // Relies on the layout saved by layoutIsSavedAndLoaded; Qt Test runs the slots in the order
    // they are declared.
    void aColumnNeverSavedEndsTheLoad()
    {
        const QString widths = kKey + "\\colwidths", order = kKey + "\\ColIndex",
                      visible = kKey + "\\ColVisible";
        // Saved before the column "税额" existed.
        TColumns grid({"编码", "税额", "名称", "数量", "金额"});
        // Widths are applied column by column until one has no saved value. 编码 gets its 64, 税额 has
        // none, and the load stops there before order and visibility.
        LoadGridLayout(grid, widths, order, visible);
        QCOMPARE(grid.Titles(), QStringList({"编码", "税额", "名称", "数量", "金额"}));
        QCOMPARE(grid.ColumnWidth(0), 64); // saved before the gap
        QCOMPARE(grid.ColumnWidth(2), 50); // 名称 was saved 120, but lies after the gap
        QVERIFY(grid.ColumnVisible(2));     // neither order nor visibility applied

        // Missing keys are passed over.
        TColumns other({"编码", "名称"});
        // Without widths and order the visibility is still applied, so 名称 is hidden as it was
        // saved.
        LoadGridLayout(other, kKey + "\\nosuch", kKey + "\\nosuch2", visible);
        QVERIFY(other.ColumnVisible(0));
        QVERIFY(!other.ColumnVisible(1));
    }

    void aFailedWidthSaveIsToldToTheCaller()
    {
        // Kept so that the real settings file can be put back afterwards.
        const QString settings = Registry::File();
        QTemporaryDir dir;
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Below a plain file the settings can never be written.
        Registry::SetFile(dir.filePath("blocker/registry.ini"));
        TRecordingPrompter prompter;
        const bool saved =
            SaveGridColWidths(TColumns({"编码"}), kKey + "\\colwidths", prompter.Prompter());
        // Put back before the checks, because a failing QVERIFY returns at once and would leave
        // later cases with the unusable path.
        Registry::SetFile(settings);
        QVERIFY(!saved);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown.first().text, QString("保存宽度出错"));
        QVERIFY(Prompt::Shown().isEmpty());
    }
};

PELLAM_DB_TEST(tst_QueryServices)
#include "tst_QueryServices.moc"
