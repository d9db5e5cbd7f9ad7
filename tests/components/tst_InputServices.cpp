/*
 * Tests the services behind the bill windows against a real database: bill numbers, header checks,
 * operator rights, stock balances and the hiding of the batch column. initTestCase() opens a new
 * database and adds the shared master rows plus three operators; the tests then insert the bills
 * or balances they need and delete them again, since all of them share that database. The input
 * modes and bill counters live in Registry instead, and the operator's store room in a global that
 * its test clears.
 */
#include "LinkTestData.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_GridColumns.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"
#include "Registry.h"
#include "var_GlobeUnit.h"

#include <QtTest>

namespace {

// One stock-in line, always of material 002 in store room 01, so tests vary just the number, line,
// date, maker and deletion mark. Lines of a bill count from 0.
void StockInRow(const QString &billNo, int line, const QString &date, const QString &maker,
                const QString &deleted = "0")
{
    ExecSql("INSERT INTO tb200301_clrk (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, "
            "f_cwbm, f_zdrbm, f_scbz) VALUES (?, '', '002', '', ?, ?, '01', '', ?, ?)",
            {date, billNo, line, maker, deleted});
}

// Columns of a string grid that never move: position = index.
class TFixedColumns : public IGridColumns
{
public:
    // The widths are copied into m_widths, not moved, so widths.size() still gives the full count
    // for m_visible.
    explicit TFixedColumns(QList<int> widths) : m_widths(widths), m_visible(widths.size(), true) {}
    int ColumnCount() const override { return int(m_widths.size()); }
    QString ColumnTitle(int p) const override { return QString::number(p); }
    int ColumnWidth(int p) const override { return m_widths.at(p); }
    void SetColumnWidth(int p, int w) override { m_widths[p] = w; }
    bool ColumnVisible(int p) const override { return m_visible.at(p); }
    void SetColumnVisible(int p, bool v) override { m_visible[p] = v; }
    // HideBatchColumn is told the neighbours' positions, so the test needs no moving.
    void MoveColumn(int, int) override {}
    QList<int> m_widths;
    QList<bool> m_visible;
};

} // namespace

class tst_InputServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Comes first, because the inserts below need the open connection and its tables.
        PELLAM_OPEN_NEW_DB();
        LinkTestData::Insert();
        // Operator 109 is bound to room 09, which is not among the store rooms;
        // operatorsBoundToAStoreRoom() relies on that gap.
        ExecSql("INSERT INTO tb200301_czyda (f_czybm, f_czymc, f_czykl, f_ckbm) VALUES "
                "('101', '甲', '', '01'), ('102', '乙', '', '02'), ('109', '丙', '', '09')");
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void incBillNo_data()
    {
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("next");
        QTest::newRow("padded") << "00000009" << "00000010";
        // The leading zero is used up by the carry, so the number keeps its eight digits.
        QTest::newRow("carry into the zero") << "09999999" << "10000000";
        QTest::newRow("first") << "00000001" << "00000002";
        QTest::newRow("run with zero") << "0199" << "0200";
        QTest::newRow("unpadded") << "199" << "200";
        QTest::newRow("99 grows") << "99" << "100";
        // With no zero left to absorb the carry, the number grows to nine digits and is not
        // wrapped or cut.
        QTest::newRow("eight nines grow") << "99999999" << "100000000";
        QTest::newRow("prefix kept") << "A0009" << "A0010";
        // Only the run of digits at the end counts up: 99 becomes 100 behind an unchanged "RK-".
        QTest::newRow("prefix, nines") << "RK-99" << "RK-100";
        // These twenty digits exceed a signed 64-bit integer too, so the last digits survive only
        // if the number is not squeezed through either type.
        QTest::newRow("longer than a double") << "12345678901234567899" << "12345678901234567900";
        QTest::newRow("empty") << "" << "1";
    }
    void incBillNo()
    {
        QFETCH(QString, billNo);
        QFETCH(QString, next);
        QCOMPARE(IncBillNo(billNo), next);
    }

    void incBillNoOfATextEndFails()
    {
        // A number must end in a digit; a letter there leaves nothing to count up.
        QVERIFY_THROWS_EXCEPTION(EConvertError, IncBillNo("12A"));
    }

    void maxBillNoComparesNumbersAsNumbers()
    {
        QCOMPARE(GetMaxBillNo("_clrk"), QString()); // no bill yet
        // Compared as text, 99 would beat 100. Bill 100 has two lines, and the deleted 101 is
        // passed over, so the highest number is 100 and the next one is 101 again.
        StockInRow("99", 0, "20030105", "000");
        StockInRow("100", 0, "20030106", "000");
        StockInRow("100", 1, "20030106", "000");
        StockInRow("101", 0, "20030102", "000", "1"); // deleted
        QCOMPARE(GetMaxBillNo("_clrk"), QString("100"));
        // The table is named here without its leading underscore, and both forms reach the same
        // table.
        QCOMPARE(IncBillNo(GetMaxBillNo("clrk")), QString("101"));
        QVERIFY(BillExists("_clrk", "99"));
        QVERIFY(!BillExists("_clrk", "101"));
        QCOMPARE(GetMinDate("200301", "f_rkrq", "_clrk"), QString("20030102")); // deleted rows count
        // A table without rows gives an empty date and no error.
        QCOMPARE(GetMinDate("200301", "f_ckrq", "_clck"), QString());
        // A text that is more than a column name ends in an exception, as does an unknown table
        // below.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetMinDate("200301", "f_rkrq; DROP", "_clrk"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetMaxBillNo("_nosuch"));
        // The next test fills the same table and reads all of its rows.
        ExecSql("DELETE FROM tb200301_clrk");
    }

    void billNoOrderIsTheSameInSqlAndInCode()
    {
        // Purely numeric numbers come first, by value: 2, 9, 10, 99, 100. The two that are both
        // worth 100 need a fixed order of their own, 0100 before 100, or SQL and code could differ
        // on them. Numbers with letters follow as text.
        const QStringList numbers{"99", "100", "0100", "9", "010", "A1", "A10", "B", "00000002"};
        for (int i = 0; i < numbers.size(); ++i)
            StockInRow(numbers.at(i), 0, "20030105", "000");
        QStringList fromSql;
        QSqlQuery q = ExecSql("SELECT f_djh FROM tb200301_clrk ORDER BY " + BillNoOrder("f_djh"));
        while (q.next())
            fromSql << q.value(0).toString();
        QStringList fromCode = numbers;
        // The comparison must be strictly less: std::sort does not allow an element to sort before
        // its equal.
        std::sort(fromCode.begin(), fromCode.end(),
                  [](const QString &a, const QString &b) { return CompareBillNo(a, b) < 0; });
        QCOMPARE(fromSql, fromCode);
        QCOMPARE(fromCode, QStringList({"00000002", "9", "010", "99", "0100", "100", "A1", "A10", "B"}));
        ExecSql("DELETE FROM tb200301_clrk");
    }

    void billCountersAndInputModesLiveInTheSettings()
    {
        QString counter = "unchanged";
        // The first read finds no stored counter; it returns 00000001 and also writes it to the
        // settings, as the next check shows.
        ReadBillCounter(2, counter);
        QCOMPARE(counter, QString("00000001"));
        QCOMPARE(Registry::ReadString("Software\\Orvane\\Vantry\\BillId", "outputbillno"),
                 QString("00000001"));
        WriteBillCounter(2, "00000007");
        ReadBillCounter(2, counter);
        QCOMPARE(counter, QString("00000007"));
        // An unknown kind leaves the caller's variable untouched, so it still holds the 7 read
        // before.
        ReadBillCounter(9, counter); // no such kind
        QCOMPARE(counter, QString("00000007"));

        // "bm" is the answer while nothing has been stored for this window.
        QCOMPARE(ReadInputMode("rkd"), QString("bm"));
        QVERIFY(WriteInputMode("rkd", "tm"));
        // Neither the value name nor, below, the key path depends on upper or lower case.
        QCOMPARE(ReadInputMode("RKD"), QString("tm"));
        QCOMPARE(Registry::ReadString("SOFTWARE\\orvane\\VANTRY\\inputmeans", "rkd"), QString("tm"));
    }

    void headerChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("store room") << "store" << "01" << "主仓库" << true;
        // Both the code and the name exist, but the name belongs to room 02: the pair has to
        // match, not each half.
        QTest::newRow("changed name") << "store" << "01" << "分仓库" << false;
        // The comparison must be exact even where a database ignores trailing blanks.
        QTest::newRow("trailing blank") << "store" << "01" << "主仓库 " << false;
        QTest::newRow("unknown code") << "store" << "09" << "主仓库" << false;
        QTest::newRow("department") << "dept" << "001001" << "财务部" << true;
        QTest::newRow("keeper") << "keeper" << "03" << "王五" << true;
        QTest::newRow("supplier") << "supplier" << "002" << "独立供应商" << true;
        QTest::newRow("in type") << "in" << "1" << "退回" << true;
        // Type names are tied to their number as well: 退回 is in type 1, not 0.
        QTest::newRow("in type, other code") << "in" << "0" << "退回" << false;
        QTest::newRow("out type") << "out" << "2" << "借用" << true;
    }
    void headerChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, ok);
        bool result = false;
        // In and out types take a number, the other checks a code as text, hence the toInt() in
        // the last two branches.
        if (kind == "store")
            result = CheckStoreRoom(code, name);
        else if (kind == "dept")
            result = CheckDepartment(code, name);
        else if (kind == "keeper")
            result = CheckKeeper(code, name);
        else if (kind == "supplier")
            result = CheckSupplier(code, name);
        else if (kind == "in")
            result = CheckInType(code.toInt(), name);
        else
            result = CheckOutType(code.toInt(), name);
        QCOMPARE(result, ok);
    }

    void operatorsBoundToAStoreRoom()
    {
        // Unrestricted means having no store room bound, so an operator without a row in the table
        // counts as well.
        QVERIFY(IsOperatorUnrestricted("000"));
        QVERIFY(IsOperatorUnrestricted("nobody"));
        QVERIFY(!IsOperatorUnrestricted("101"));

        StockInRow("00000005", 0, "20030105", "101");
        QVERIFY(CanModifyBill("101", "00000005", "_clrk"));
        // Operator 102 differs from 101 in both respects: another maker, and bound to room 02
        // while the bill lies in 01.
        QVERIFY(!CanModifyBill("102", "00000005", "_clrk"));
        // Operator 000 did not make the bill either, but is bound to no room.
        QVERIFY(CanModifyBill("000", "00000005", "_clrk"));
        QVERIFY(!CanModifyBill("101", "00000006", "_clrk")); // no such bill
        ExecSql("DELETE FROM tb200301_clrk");

        QString name;
        QCOMPARE(GetOperatorStoreRoom("101", &name), QString("01"));
        QCOMPARE(name, QString("主仓库"));
        // Its store room is gone: the binding still holds, so the operator
        // sees no other store room's bills.
        QCOMPARE(GetOperatorStoreRoom("109"), QString("09"));
        // An empty code means no binding, unlike 09 above, which is a binding without a room.
        QCOMPARE(GetOperatorStoreRoom("000"), QString());
    }

    void storeScopeIsAPrefix()
    {
        g_sOperatorStore = "01";
        QVERIFY(InOperatorStoreScope("0101"));
        QVERIFY(!InOperatorStoreScope("02"));
        QVERIFY(!InOperatorStoreScope("101")); // "contains" would let it in
        QVariantList params;
        // The fragment is either empty or a further condition, so "1 = 1" keeps the statement
        // valid in both cases. Its values are added to params, which must be passed on with the
        // text.
        const QString sql = "SELECT f_ckbm FROM tb200301_ckda WHERE 1 = 1" +
                            OperatorStoreScopeSql("f_ckbm", params) + " ORDER BY f_ckbm";
        // The shared rows have no code with 01 in its middle; 101 is added so that a "contains"
        // match would show.
        ExecSql("INSERT INTO tb200301_ckda (f_ckbm, f_ckmc) VALUES ('101', '远库')");
        QSqlQuery q = ExecSql(sql, params);
        QStringList codes;
        while (q.next())
            codes << q.value(0).toString();
        QCOMPARE(codes, QStringList({"01", "0101"}));
        ExecSql("DELETE FROM tb200301_ckda WHERE f_ckbm = '101'");

        // An empty store room lifts the limit. Clearing it also keeps later tests from running
        // under room 01.
        g_sOperatorStore.clear();
        QVERIFY(InOperatorStoreScope("02"));
        // params still holds the value from the first call, which would hide whether this one adds
        // any.
        params.clear();
        QCOMPARE(OperatorStoreScopeSql("f_ckbm", params), QString());
        QVERIFY(params.isEmpty());
    }

    void stockBalances()
    {
        // Two positions of one material; the batch table holds no other in/out.
        ExecSql("INSERT INTO tb200301_clyhj (f_ckbm, f_cwbm, f_clbm, f_qcsl, f_qcje, f_rksl, f_rkje, "
                "f_yrsl, f_sysl, f_qtsrsl, f_qtsrje, f_cksl, f_ckje, f_qtzcsl, f_ycsl, f_shsl) "
                "VALUES ('01', 'A01', '002', 10, 100, 5, 60, 1, 1, 2, 20, 3, 30, 1, 1, 1)");
        // The balance of a room is the sum over its positions, so these 0.333 and 3.333 are added
        // to A01's figures.
        ExecSql("INSERT INTO tb200301_clyhj (f_ckbm, f_cwbm, f_clbm, f_qcsl, f_qcje) "
                "VALUES ('01', 'A02', '002', 0.333, 3.333)");
        ExecSql("INSERT INTO tb200301_clypc (f_ckbm, f_cwbm, f_clbm, f_pc, f_qcsl, f_qcje, f_Rksl, "
                "f_Rkje, f_cksl, f_ckje, f_rkrq, f_scrq, f_bzq) "
                "VALUES ('01', 'A01', '002', 'P1', 4, 40, 2, 30, 1, 10, '', '', 0)");
        // 10 + 5 + 1 + 1 + 2 - (3 + 1 + 1 + 1) + 0.333 = 13.333
        QCOMPARE(GetStockQty(false, "01", "002", ""), 13.33);
        // A01 gives 100 + 60 + 20 - 30 = 150 and A02 adds 3.333; the total is rounded to 153.33.
        QCOMPARE(GetStockAmount(false, "01", "002", ""), 100 + 60 + 20 - 30 + 3.33);
        // Batch P1 comes from its own table: 4 + 2 - 1 = 5 in quantity, 40 + 30 - 10 = 60 in
        // amount, and so 60 / 5 = 12 for one unit.
        QCOMPARE(GetStockQty(true, "01", "002", "P1"), 5.0);
        QCOMPARE(GetStockAmount(true, "01", "002", "P1"), 60.0);
        QCOMPARE(GetStockUnitCost(true, "01", "002", "P1"), 12.0);
        // No row at all counts as a balance of 0, and its unit cost is 0 instead of a division by
        // zero.
        QCOMPARE(GetStockQty(false, "02", "002", ""), 0.0);
        QCOMPARE(GetStockUnitCost(false, "02", "002", ""), 0.0);

        // A balance that rounds to nothing has no unit cost.
        ExecSql("INSERT INTO tb200301_clyhj (f_ckbm, f_cwbm, f_clbm, f_qcsl, f_qcje) "
                "VALUES ('02', '', '002', 0.001, 5)");
        // 0.001 rounds to 0.00 at two decimals; dividing by the raw quantity would give a cost of
        // 5000.
        QCOMPARE(GetStockUnitCost(false, "02", "002", ""), 0.0);
        ExecSql("DELETE FROM tb200301_clyhj");
        ExecSql("DELETE FROM tb200301_clypc");
    }

    void texts()
    {
        QVERIFY(!HasDoubleByteChar("ABC"));
        QVERIFY(!HasDoubleByteChar(""));
        QVERIFY(HasDoubleByteChar("A仓"));
        QCOMPARE(FormatNumberByKind(1, 1.23456), QString("1.2346")); // DJJD 4
        // The half in the third decimal is rounded up, not cut off.
        QCOMPARE(FormatNumberByKind(0, 1.235), QString("1.24"));     // SLJD 2
    }

    void hiddenColumnWidthGoesToTheNeighbours_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        // The two shares add up to the width plus 1, and an odd half goes to the even side on the
        // left. For 74 half of 75 is 37.5, so 38 go left and 37 right; for 76 half of 77 is 38.5,
        // so 38 go left and 39 right.
        QTest::newRow("75") << 75 << 38 << 38;
        QTest::newRow("74") << 74 << 38 << 37;
        QTest::newRow("76") << 76 << 38 << 39;
        QTest::newRow("0") << 0 << 0 << 1;
    }
    void hiddenColumnWidthGoesToTheNeighbours()
    {
        QFETCH(int, width);
        QFETCH(int, left);
        QFETCH(int, right);
        TFixedColumns grid({50, width, 60});
        // Column 1 is hidden, with 0 and 2 as the neighbours that take its width. At 75 they grow
        // from 50 to 88 and from 60 to 98.
        HideBatchColumn(grid, 1, 0, 2);
        QVERIFY(!grid.ColumnVisible(1));
        QCOMPARE(grid.ColumnWidth(0), 50 + left);
        QCOMPARE(grid.ColumnWidth(2), 60 + right);
    }
};

PELLAM_DB_TEST(tst_InputServices)
#include "tst_InputServices.moc"
