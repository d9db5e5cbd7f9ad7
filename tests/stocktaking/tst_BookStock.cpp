// The book-stock snapshot: the rows it writes against sums of the bills, the
// replacement of an earlier snapshot, a failure that keeps it, the dialog's
// checks in order.
#include "StocktakingFixture.h"
#include "TestRegistry.h"

#include "frm_stocktakingdownload.h"
#include "fun_BookStock.h"
#include "fun_CurrentPeriod.h"
#include "fun_Prompt.h"
#include "fun_SearchPublic.h"
#include "fun_SysParam.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <map>

using namespace StocktakingFixture;

namespace {

// Up to 20030120, 001001 in 01 sums to 10 + 4 + 3 - 5 = 12 pieces and 25 + 12 + 9 - 14 = 32 in
// money; the move of the 25th stays out. By batch that is P1 with 13 and 34, and P2 with -1 and
// -2. 001002 ends at 0 pieces and -10 in money. Changing a move also changes the figures written
// out in secondExtractionReplacesOnlyItsFilters.
const std::vector<TMove> kMoves = {
    // 001001 in 01 over two positions, movements before, on and after the date.
    {"qc", "20030101", "01", "", "001001", "P1", 10, 25},
    {"qc", "20030101", "01", "A1", "001001", "P2", 4, 12},
    {"sy", "20030110", "01", "A1", "001001", "P1", 3, 9},
    {"sy", "20030120", "01", "", "001001", "P2", -5, -14},
    {"sy", "20030125", "01", "", "001001", "P1", 100, 300},
    // 001002 in 01: nothing left, but money left (unit price 0).
    {"sy", "20030105", "01", "", "001002", "P1", 2, 30},
    {"sy", "20030106", "01", "", "001002", "P1", -2, -40},
    // 002001 in 02 and in 0102.
    {"qc", "20030101", "02", "", "002001", "", 7, 70},
    {"sy", "20030115", "0102", "", "002001", "", 1.5, 6},
};

// Store|material|batch -> "qty|amount|price" of the moves up to the date.
std::map<QString, QString> Expected(const QString &date, bool batches,
                                    const QString &materialPrefix = QString())
{
    std::map<QString, std::pair<double, double>> sums;
    for (const TMove &m : kMoves) {
        if (!QString::fromLatin1(m.material).startsWith(materialPrefix))
            continue;
        // Without batches the last part is empty, as in "01|001001|", which matches a snapshot row
        // with an empty batch.
        const QString key = QStringList{m.store, m.material, batches ? m.batch : ""}.join(u'|');
        // The entry is created before the date is tested, so a material that moves only later in
        // the period is still expected, as "0\|0\|0".
        auto &s = sums[key];
        // Dates written as yyyymmdd sort as text in calendar order. The day itself counts, so a
        // move of the 20th is in a snapshot of the 20th.
        if (QString::fromLatin1(m.date) <= date) {
            s.first += m.qty;
            s.second += m.amount;
        }
    }
    std::map<QString, QString> out;
    // Numbers go through arg() with its default six significant digits, here and in Snapshot, so
    // 32 / 12 reads 2.66667 on both sides. A quantity of zero gets price 0 instead of a division
    // by zero.
    for (const auto &[key, s] : sums)
        out[key] = QStringLiteral("%1|%2|%3")
                       .arg(s.first)
                       .arg(s.second)
                       .arg(qFuzzyIsNull(s.first) ? 0.0 : s.second / s.first);
    return out;
}

// Reads the stored rows of one date into the same keys and text as Expected, so the two maps
// compare directly. A row with a position or a different operator makes it return a single "bad
// row" entry naming the material, which no expected map contains.
std::map<QString, QString> Snapshot(const QString &date)
{
    std::map<QString, QString> out;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_ckbm, f_clbm, f_pc, f_zmsl, f_zmje, f_zmdj, "
                                         "f_cwbm, f_czy FROM %1 WHERE f_pdrq = ?")
                              .arg(CurTable(QStringLiteral("pdxz"))),
                          {date});
    while (q.next()) {
        // Whole store rooms, made by the signed-on operator.
        if (!q.value(6).toString().isEmpty() || q.value(7).toString() != g_sOperatorCode)
            return {{QStringLiteral("bad row"), q.value(1).toString()}};
        out[QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}.join(
            u'|')] = QStringLiteral("%1|%2|%3")
                         .arg(q.value(3).toDouble())
                         .arg(q.value(4).toDouble())
                         .arg(q.value(5).toDouble());
    }
    return out;
}

} // namespace

class tst_BookStock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The database has to be open before Prepare, which writes to its tables.
        PELLAM_OPEN_NEW_DB();
        Prepare();
        // The dialog test counts the prompts shown, so those of an earlier test must be gone.
        Prompt::ClearShown();
    }
    void cleanupTestCase()
    {
        // The fixed clock is process-wide and must not stay behind for whatever runs next.
        SetTestNow(QDateTime());
        TestDatabase::CloseAndDrop();
    }

    void snapshotIsTheBookStockAtTheEndOfTheDate_data()
    {
        QTest::addColumn<bool>("batches");
        QTest::addColumn<QString>("date");
        QTest::newRow("by material, on the day of movements") << false << kToday;
        QTest::newRow("by batch, on the day of movements") << true << kToday;
        // On the first day only the three openings count: P1 has 10 and 25, P2 has 4 and 12, and
        // 002001 in 02 has 7 and 70. The other keys are expected with zeros.
        QTest::newRow("by batch, first day") << true << QStringLiteral("20030101");
    }
    void snapshotIsTheBookStockAtTheEndOfTheDate()
    {
        QFETCH(bool, batches);
        QFETCH(QString, date);
        g_bBatchAccounting = batches;
        Post(kMoves);
        QCOMPARE(ExtractBookStock(g_sCurPeriod, date, QString(), QString()),
                 TBookStockResult::Done);
        QCOMPARE(Snapshot(date), Expected(date, batches));
    }

    void secondExtractionReplacesOnlyItsFilters()
    {
        g_bBatchAccounting = false;
        Post(kMoves);
        QCOMPARE(ExtractBookStock(g_sCurPeriod, kToday, QString(), QString()),
                 TBookStockResult::Done);
        // A late bill changes the books; only 0010 materials of 01 are taken again.
        Post({{"sy", "20030102", "01", "", "001001", "", 1, 1},
              {"sy", "20030102", "02", "", "002001", "", 1, 1}});
        QCOMPARE(
            ExtractBookStock(g_sCurPeriod, kToday, QStringLiteral("01"), QStringLiteral("0010")),
            TBookStockResult::Done);
        // Expected knows only kMoves, not the two late bills. 002001 in 02 therefore stays at 7
        // and 70, although the books now say 8 and 71, which shows that rows outside the filters
        // were left alone.
        std::map<QString, QString> expected = Expected(kToday, false);
        // The late bill adds 1 piece and 1 in money to the earlier 12 and 32.
        expected["01|001001|"] = QStringLiteral("13|33|%1").arg(33.0 / 13);
        QCOMPARE(Snapshot(kToday), expected);
        // "_" is no wildcard: nothing matches, nothing is replaced.
        QCOMPARE(ExtractBookStock(g_sCurPeriod, kToday, QStringLiteral("0_"), QString()),
                 TBookStockResult::Done);
        // Had "0_" acted as a pattern, it would have matched 02 and brought 002001 there to 8 and
        // 71.
        QCOMPARE(Snapshot(kToday), expected);
    }

    void failedExtractionKeepsTheEarlierSnapshot()
    {
        g_bBatchAccounting = false;
        Post(kMoves);
        QCOMPARE(ExtractBookStock(g_sCurPeriod, kToday, QString(), QString()),
                 TBookStockResult::Done);
        const auto before = Snapshot(kToday);
        // The trigger goes in only after the first extraction, which has to succeed to leave a
        // snapshot worth keeping.
        PostingFixture::FailWritesTo(QStringLiteral("pdxz"), false);
        QString error;
        QCOMPARE(ExtractBookStock(g_sCurPeriod, kToday, QString(), QString(), &error),
                 TBookStockResult::InsertFailed);
        // The database's own error text must reach the caller through the last argument.
        QVERIFY(error.contains(QLatin1String("refused")));
        PostingFixture::StopFailing(QStringLiteral("pdxz"));
        QCOMPARE(Snapshot(kToday), before);
    }

    // Another workstation carried over since this one read its period: the
    // extraction is refused, keeps the earlier snapshot, and this workstation
    // takes the current period.
    void extractionFromAnOutdatedPeriodIsRefused()
    {
        g_bBatchAccounting = false;
        Post(kMoves);
        // A copy, because the refused extraction below changes g_sCurPeriod itself.
        const QString period = g_sCurPeriod;
        QCOMPARE(ExtractBookStock(period, kToday, QString(), QString()), TBookStockResult::Done);
        const auto before = Snapshot(kToday);
        // This makes the books differ from the snapshot: an extraction that ran after all would
        // store 13 and 33 instead of 12 and 32, and the last comparison would notice.
        Post({{"sy", "20030102", "01", "", "001001", "", 1, 1}});
        // Only the stored parameter moves on while g_sCurPeriod keeps the old period, just as if
        // another workstation had carried over.
        SetSysParam(QStringLiteral("DQYWQ"), QStringLiteral("200302"));
        QString error;
        QCOMPARE(ExtractBookStock(period, kToday, QString(), QString(), &error),
                 TBookStockResult::PeriodChanged);
        QCOMPARE(error, StalePeriodOperationMessage(QStringLiteral("200302")));
        QCOMPARE(g_sCurPeriod, QStringLiteral("200302"));
        // Put back so that the snapshot is read under the period it was taken in.
        g_sCurPeriod = period;
        QCOMPARE(Snapshot(kToday), before);
    }

    void dialogChecksInOrder_data()
    {
        QTest::addColumn<QString>("operatorStore");
        QTest::addColumn<bool>("storeTicked");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        const QString scope = kStoreScopeMessage;
        QTest::newRow("bound, box unticked") << "01" << false << ""
                                             << "2003.01.20" << scope;
        // Both the store room and the date are wrong here; expecting the scope message proves that
        // the store room is checked first.
        QTest::newRow("bound, other store, bad date") << "01" << true << "02"
                                                      << "x" << scope;
        QTest::newRow("bound, own sub-store") << "01" << true << "0102"
                                              << "2003.01.20"
                                              << "";
        // The form is right but the day does not exist, so a check of the pattern alone would let
        // it pass.
        QTest::newRow("bad date") << "" << false << ""
                                  << "2003.02.30"
                                  << "盘点日期输入错误,请重新输入";
        QTest::newRow("before the period") << "" << false << ""
                                           << "2002.12.31"
                                           << "输入的日期不能小于当前期的第一天!";
        // One day past the test clock. Together with the row for the period's first day, this pins
        // the limits of the accepted range.
        QTest::newRow("after today") << "" << false << ""
                                     << "2003.01.21"
                                     << "输入的日期不能大于当前日期!";
        QTest::newRow("first day") << "" << false << ""
                                   << "2003.01.01"
                                   << "";
    }
    void dialogChecksInOrder()
    {
        QFETCH(QString, operatorStore);
        QFETCH(bool, storeTicked);
        QFETCH(QString, store);
        QFETCH(QString, date);
        QFETCH(QString, message);
        // Has to be set before the dialog is built, since its constructor takes the tick and the
        // store room from it, as the next checks confirm.
        g_sOperatorStore = operatorStore;
        Tfrmstoretakingdownload dialog(date);
        QCOMPARE(dialog.chkCkbm->isChecked(), !operatorStore.isEmpty());
        QCOMPARE(dialog.edtCkbm->text(), operatorStore);
        dialog.chkCkbm->setChecked(storeTicked);
        dialog.edtCkbm->setText(store);
        // Shown without exec(), so click() returns here once the checks are through. A refused
        // dialog can then be told by its still being visible.
        dialog.show();
        dialog.btnOk->click();
        if (message.isEmpty()) {
            // Done: the dialog closed OK and said so.
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(Prompt::Shown().size(), 1);
            QCOMPARE(Prompt::Shown().first().text, QStringLiteral("帐面数据已提取完毕"));
        } else {
            QVERIFY(dialog.isVisible());
            // Exactly one prompt: the first check that fails ends the run, and later ones stay
            // silent.
            QCOMPARE(Prompt::Shown().size(), 1);
            QCOMPARE(Prompt::Shown().first().text, message);
            QCOMPARE(Prompt::Shown().first().title, QStringLiteral("提示"));
        }
    }
};

PELLAM_DB_TEST(tst_BookStock)
#include "tst_BookStock.moc"
