/*
 * Checks the search rules of TLink without any widgets, against the prepared records. With no list
 * factory set, TLink works on a TMemoryLinkList, whose rows, selection and focus target the tests
 * read directly. A lookup either takes a record at once and moves the focus on, or opens a list,
 * which is then ended by a choice, by cancelling or by leaving it. Each test makes its own
 * TWindow, so no lookup state is carried over, but the database is shared, and the test that adds
 * materials deletes them again.
 */
#include "LinkTestData.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "cls_LinkUnit.h"
#include "fun_SQLPublic.h"

#include <QtTest>

namespace {

// One entry window's worth of lookup state over the engine's in-memory list.
struct TWindow
{
    TLink link;
    TDataSet ds;
    // Bare objects in place of the window and its two fields. The tests merely compare their
    // addresses with what the list reports as focused.
    QObject parent, edit, next;
    TCailiaoInfo material;
    TGYSInfo supplier;
    TBuMenInfo department;
    TCaiLiaoYuanInfo keeper;
    TCangKuInfo store;
    TcangWeiInfo position;

    // The cast holds only while no list factory is set, which initTestCase sees to. With the
    // drop-down installed, the list would be of another type.
    TMemoryLinkList &List() { return static_cast<TMemoryLinkList &>(link.List()); }
    bool Shown() { return link.IsListOpen(); }
    // Takes the first column of each row, which depends on the search: the code when searching by
    // code, the name when searching by name.
    QStringList Captions()
    {
        QStringList c;
        for (int i = 0; i < List().ItemCount(); ++i)
            c << List().ItemTexts(i).value(0);
        return c;
    }
    // Selects the first row whose whole caption is equal, so "01" doesn't hit "011". The caption
    // has to be listed, as a missing one would select index -1.
    void Choose(const QString &caption)
    {
        List().SelectItem(int(Captions().indexOf(caption)));
        link.ChooseSelected();
    }
    void Material(int mode, const QString &text)
    {
        link.LookupMaterial(mode, text, ds, &parent, 0, 0, 0, 0, material, &edit, &next);
    }
    // The store room is given by its name, such as 主仓库, and not by its code.
    void StoreMaterial(int mode, const QString &text, const QString &store)
    {
        link.LookupStoreMaterial(mode, text, store, ds, &parent, 0, 0, 0, 0, material, &edit, &next);
    }
};

// For comparing lists whose order is not under test.
QStringList Sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

class tst_LinkLookup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Another test in the same program may have installed a factory, and TWindow::List would
        // then cast to the wrong type.
        TLink::SetListFactory({});
        PELLAM_OPEN_NEW_DB();
        LinkTestData::Insert();
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void codeLevels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("level");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("short") << "0" << 1;
        QTest::newRow("level 1") << "001" << 1;
        // The digits of "333" are the lengths of the levels, so these end at 3, 6 and 9
        // characters. Four characters reach into the second level, which makes this level 2.
        QTest::newRow("between") << "0010" << 2;
        QTest::newRow("level 3") << "001001001" << 3;
        // Ten characters go past the last level, and the result stays at 3.
        QTest::newRow("beyond") << "0010010010" << 3;
    }
    void codeLevels()
    {
        QFETCH(QString, code);
        QFETCH(int, level);
        QCOMPARE(TLink::CodeLevel("333", code), level);
    }

    void codeLookupDescendsLevelByLevel()
    {
        TWindow w;
        w.Material(TLink::lmCode, "0");
        QVERIFY(w.Shown());
        // "0" is a level-1 text, so the list holds the level-1 codes that begin with it and none
        // of the longer ones.
        QCOMPARE(w.Captions(), QStringList({"001", "002", "003", "005"}));
        QCOMPARE(w.List().Columns(), QStringList({"货物编码", "货物名称及规格型号"}));
        QCOMPARE(w.material.clbm, QString());

        w.Choose("001");
        // 001 has children, so choosing it opens the next level and takes no material.
        QCOMPARE(w.Captions(), QStringList({"001001", "001002"}));
        w.Choose("001001");
        QCOMPARE(w.Captions(), QStringList({"001001001", "001001002"}));
        // The second column joins name and specification: 华为手机 with P30 gives 华为手机[P30]. A
        // material without a specification, such as 小米手机, is listed under its bare name.
        QCOMPARE(w.List().ItemTexts(0).value(1), QString("华为手机[P30]"));
        w.Choose("001001001");

        // A code without children ends the descent: the list closes, the level returns to 0, the
        // focus moves on and the whole record is filled.
        QVERIFY(!w.Shown());
        QCOMPARE(w.link.Level(), 0);
        QCOMPARE(w.List().Focused(), &w.next);
        QCOMPARE(w.material.clbm, QString("001001001"));
        QCOMPARE(w.material.clmc, QString("华为手机"));
        QCOMPARE(w.material.clhh, QString("HW-100"));
        QCOMPARE(w.material.cltm, QString("6901234567890"));
        QCOMPARE(w.material.ggxh, QString("P30"));
        QCOMPARE(w.material.jb, 3);
        QCOMPARE(w.material.mj, 1);
        QCOMPARE(w.material.zhjj, 12.5);
        QCOMPARE(w.material.bzq, 30);
    }

    void codeWithNothingBelowIsAcceptedAtOnce()
    {
        TWindow w;
        w.Material(TLink::lmCode, "001002001");
        QVERIFY(!w.Shown());
        // The code was complete and has nothing below it, so no list was built at all.
        QCOMPARE(w.List().ItemCount(), 0);
        QCOMPARE(w.material.clbm, QString("001002001"));
        QCOMPARE(w.List().Focused(), &w.next);

        // A level-1 entry without children, chosen from the level-1 list.
        w.Material(TLink::lmCode, "00");
        QVERIFY(w.Shown());
        QCOMPARE(w.material.clbm, QString()); // cleared when the list opened
        w.Choose("002");
        QVERIFY(!w.Shown());
        QCOMPARE(w.material.clbm, QString("002"));
    }

    void leftArrowGoesUpOneLevel()
    {
        TWindow w;
        // Although 001 is the only match, it has children and so is listed and not taken.
        w.Material(TLink::lmCode, "001");
        QCOMPARE(w.Captions(), QStringList({"001"})); // the group itself, to open
        w.Choose("001");
        w.Choose("001001");
        QCOMPARE(w.Captions(), QStringList({"001001001", "001001002"}));
        w.link.LevelUp(); // from a level-3 code: its parent's level
        QCOMPARE(w.Captions(), QStringList({"001001", "001002"}));
        // Row 0 is 001001, the group whose children were listed before.
        QCOMPARE(w.List().SelectedIndex(), 0);
        w.link.LevelUp(); // from a level-2 code: every level-1 entry
        QCOMPARE(w.Captions(), QStringList({"001", "002", "003", "005"}));
        w.link.LevelUp(); // level 1: nothing happens
        QCOMPARE(w.Captions(), QStringList({"001", "002", "003", "005"}));
        // Going up at level 1 must leave the list usable, so the descent is tried again from
        // there.
        w.Choose("001");
        QCOMPARE(w.Captions(), QStringList({"001001", "001002"}));
    }

    void textSearches_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        // Rows with neither an accepted code nor listed captions expect that nothing was found.
        QTest::addColumn<QString>("accepted"); // empty: a list or nothing
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("barcode");

        QTest::newRow("name, leaves only") << 1 << "电" << "001002001" << QStringList() << "6901111111111";
        QTest::newRow("name lists") << 1 << "手机" << "" << QStringList({"华为手机[P30]", "小米手机"}) << "";
        QTest::newRow("percent is literal") << 1 << "100%" << "003" << QStringList() << "3000000000003";
        // As a wildcard this would match all names; as a character it is found in the name of 003
        // alone.
        QTest::newRow("lone percent") << 1 << "%" << "003" << QStringList() << "3000000000003";
        // As a wildcard it would match any name of one character or more; as a character it is
        // found in none.
        QTest::newRow("underscore is literal") << 1 << "_" << "" << QStringList() << "";
        // Tells a literal underscore from a wildcard: MI_9 matches, while MIX9 would match as well
        // if the underscore stood for any character.
        QTest::newRow("article, case ignored") << 2 << "mi_" << "001001002" << QStringList() << "6909999999999";
        QTest::newRow("article lists") << 2 << "MI" << "" << QStringList({"MIX9", "MI_9"}) << "";
        // A barcode is matched from its beginning, and 690 begins three of them.
        QTest::newRow("barcode lists") << 3 << "690" << ""
                                       << QStringList({"6901111111111", "6901234567890", "6909999999999"}) << "";
        QTest::newRow("extra barcode") << 3 << "7777" << "001001002" << QStringList() << "7777000000001";
        QTest::newRow("no match") << 3 << "8" << "" << QStringList() << "";
    }
    void textSearches()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, accepted);
        QFETCH(QStringList, listed);
        QFETCH(QString, barcode);
        TWindow w;
        w.Material(mode, text);
        QCOMPARE(w.material.clbm, accepted);
        QCOMPARE(w.material.cltm, barcode);
        // The list is open exactly when rows are expected; a single match and no match both leave
        // it closed.
        QCOMPARE(w.Shown(), !listed.isEmpty());
        QCOMPARE(Sorted(w.Captions()), Sorted(listed));
        if (!accepted.isEmpty())
            QCOMPARE(w.List().Focused(), &w.next);
        // A further barcode brings its own origin, 深圳. Found under its own barcode, the same
        // material has 本地.
        if (barcode == "7777000000001")
            QCOMPARE(w.material.clcd, QString("深圳"));
    }

    void choiceFromATextListTakesTheMaterialByCode()
    {
        TWindow w;
        w.Material(TLink::lmName, "手机");
        // The caption is a name, but the record is fetched by the code that belongs to the row.
        w.Choose("小米手机");
        QVERIFY(!w.Shown());
        QCOMPARE(w.material.clbm, QString("001001002"));

        // From a barcode list the material's own barcode and origin.
        w.Material(TLink::lmBarcode, "690");
        w.Choose("6909999999999");
        QCOMPARE(w.material.clbm, QString("001001002"));
        QCOMPARE(w.material.cltm, QString("6909999999999"));
        QCOMPARE(w.material.clcd, QString("本地"));
    }

    void storeRestrictionLimitsEverySelection()
    {
        TWindow w;
        w.StoreMaterial(TLink::lmName, "手机", "主仓库");
        // 手机 matches two materials, but the restriction leaves one, so it is taken without a list.
        QCOMPARE(w.material.clbm, QString("001001001"));

        w.StoreMaterial(TLink::lmBarcode, "7777", "主仓库");
        // The barcode exists but its material is outside this store room. The record filled by the
        // lookup before is emptied, not left standing.
        QCOMPARE(w.material.clbm, QString());
        w.StoreMaterial(TLink::lmBarcode, "7777", "分仓库");
        QCOMPARE(w.material.clbm, QString("001001002"));

        w.StoreMaterial(TLink::lmBarcode, "690", "主仓库");
        // Without the restriction 690 also lists 6909999999999, whose material is not in 主仓库.
        QCOMPARE(w.Captions(), QStringList({"6901111111111", "6901234567890"}));
        w.Choose("6901234567890"); // the repeated lookup stays restricted
        QCOMPARE(w.material.clbm, QString("001001001"));

        // Seven characters make this a level-3 text that begins both 001001001 and 001001002. The
        // store room decides between them.
        w.StoreMaterial(TLink::lmCode, "0010010", "分仓库");
        QCOMPARE(w.material.clbm, QString("001001002"));
    }

    void tooManyMatchesListNothing()
    {
        {
            TTransaction t;
            // One material more than the list may hold. The codes are a 9 and eight digits, from
            // 900000000 on, so that one pattern can delete them at the end.
            for (int i = 0; i < TLink::kMaxListRows + 1; ++i)
                LinkTestData::Material(QString("9%1").arg(i, 8, 10, QChar('0')),
                                       QString("批量%1").arg(i), 3, 1);
            t.Commit();
        }
        TWindow w;
        w.Material(TLink::lmName, "批量");
        QVERIFY(!w.Shown());
        // Past the limit the list stays empty and closed; it is not cut off at the limit.
        QCOMPARE(w.List().ItemCount(), 0);
        w.Material(TLink::lmName, "批量10"); // narrowed: 10, 100 to 109 and 1000
        // The 12 depends on kMaxListRows being 1000, as i then ends at 1000. With a higher limit
        // 批量1001 would match too, and with a lower one 批量1000 would be missing.
        QCOMPARE(w.List().ItemCount(), 12);
        // The other tests use the same database, so the added materials must not stay behind.
        ExecSql("DELETE FROM tb200301_clda WHERE f_clbm LIKE '9%'");
    }

    void suppliersAndDepartments()
    {
        TWindow w;
        w.link.LookupSupplier(0, "00", w.ds, &w.parent, 0, 0, 0, 0, w.supplier, &w.edit, &w.next);
        // Suppliers are walked down by code just as materials are: first level 1, then the
        // children of the one chosen.
        QCOMPARE(w.Captions(), QStringList({"001", "002"}));
        w.Choose("001");
        QCOMPARE(w.Captions(), QStringList({"001001", "001002"}));
        w.Choose("001002");
        QCOMPARE(w.supplier.gysmc, QString("天津供应商"));
        QCOMPARE(w.supplier.dh, QString("022-1"));

        w.link.LookupSupplier(1, "供应商", w.ds, &w.parent, 0, 0, 0, 0, w.supplier, &w.edit, &w.next);
        // In a search by name the name comes first and the code second, so the captions are names
        // here.
        QCOMPARE(w.List().Columns(), QStringList({"供应商名称", "供应商编码"}));
        QCOMPARE(w.List().ItemCount(), 3);
        // Opening the list empties the supplier taken by the search before, until a new one is
        // chosen.
        QCOMPARE(w.supplier.gysbm, QString());

        w.link.LookupDepartment(0, "001001", w.ds, &w.parent, 0, 0, 0, 0, w.department, &w.edit,
                                &w.next);
        // 001001 has nothing below it and is taken at once.
        QVERIFY(!w.Shown());
        QCOMPARE(w.department.bmmc, QString("财务部"));
        QCOMPARE(w.department.fzr, QString("老李"));
        // The level is a text here, while the material record holds it as a number.
        QCOMPARE(w.department.jb, QString("2"));
        QCOMPARE(w.department.mj, 1);
    }

    void storeRoomSingleMatchIsListedForConfirmation()
    {
        TWindow w;
        auto lookup = [&](const QString &text) {
            w.link.LookupStoreRoom(0, text, w.ds, &w.parent, 0, 0, 0, 0, w.store, &w.edit, &w.next);
        };
        lookup("02");
        // With materials a single match is taken without a list. A store room is listed even then
        // and stays unconfirmed until it is chosen.
        QVERIFY(w.Shown());
        QCOMPARE(w.Captions(), QStringList({"02"}));
        QCOMPARE(w.store.ckmc, QString("分仓库")); // filled already
        w.Choose("02");
        QVERIFY(!w.Shown());
        QCOMPARE(w.store.ckbm, QString("02"));
        QCOMPARE(w.store.fzr, QString("丙"));
        QCOMPARE(w.List().Focused(), &w.next);

        // Esc makes no choice: the record the single match filled is empty again.
        lookup("02");
        QCOMPARE(w.store.ckbm, QString("02"));
        w.link.CancelList();
        QVERIFY(!w.Shown());
        QCOMPARE(w.store.ckbm, QString());
        QCOMPARE(w.store.ckmc, QString());
        QCOMPARE(w.List().Focused(), &w.edit);

        // Several matches clear the record until one is chosen.
        lookup("01");
        // Both codes begin with 01 and are listed together; store rooms are not walked down level
        // by level.
        QCOMPARE(w.Captions(), QStringList({"01", "0101"}));
        QCOMPARE(w.store.ckbm, QString());
        w.Choose("0101");
        QCOMPARE(w.store.ckmc, QString("主仓库一区"));

        // Leaving the list moves on and closes it.
        lookup("0");
        // Unlike Esc, which gives the focus back to the first field, leaving the list sends it to
        // the next one.
        w.link.ListExit();
        QVERIFY(!w.Shown());
        QCOMPARE(w.List().Focused(), &w.next);
        QVERIFY(!w.link.Exact());
    }

    void keepersOfADepartmentAndItsAncestors_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QStringList>("keepers");
        // Department 001001 also brings in the keepers of its parent 001.
        QTest::newRow("level 2") << "001001" << QStringList({"01", "02", "03"});
        QTest::newRow("level 1") << "002" << QStringList({"01", "04"});
        // An empty department lifts the restriction.
        QTest::newRow("none given") << "" << QStringList({"01", "02", "03", "04", "05"});
    }
    void keepersOfADepartmentAndItsAncestors()
    {
        QFETCH(QString, department);
        QFETCH(QStringList, keepers);
        TWindow w;
        // The codes of all the expected keepers begin with 0, so the department alone decides who
        // is listed.
        w.link.LookupKeeper(0, "0", w.ds, &w.parent, 0, 0, 0, 0, w.keeper, &w.edit, &w.next,
                            department);
        QCOMPARE(w.Captions(), keepers);
    }

    void positionsOfAStoreRoom()
    {
        TWindow w;
        auto lookup = [&](const QString &text, const QString &store) {
            w.link.LookupPosition(1, text, w.ds, &w.parent, 0, 0, 0, 0, w.position, &w.edit,
                                  &w.next, store);
        };
        lookup("A", "01");
        QCOMPARE(w.List().ItemCount(), 2);
        QCOMPARE(w.List().ItemTexts(1), QStringList({"01", "A02"}));
        // The first column is the store room's code, the same in both rows, so the row is selected
        // by index and not by caption.
        w.List().SelectItem(0);
        w.link.ChooseSelected();
        QCOMPARE(w.position.ckbm, QString("01"));
        QCOMPARE(w.position.cwbm, QString("A01"));
        QCOMPARE(w.position.bz, QString("一号"));

        lookup("a0", ""); // every store room, case ignored
        // The two positions of store room 01 and one from another.
        QCOMPARE(w.List().ItemCount(), 3);
        w.List().SelectItem(1);
        w.link.ChooseSelected();
        QCOMPARE(w.position.ckbm, QString("01"));
        QCOMPARE(w.position.cwbm, QString("A02"));
    }

    void kitLookupLoadsTheChosenKitsContents()
    {
        TWindow w;
        // The data set serves two purposes: it holds the kits found while the list is open, and
        // the contents of one kit once that kit is taken.
        auto lookup = [&](const QString &text) {
            w.link.LookupSetMeal(w.ds, 0, text, &w.parent, 0, 0, 100, 100, &w.edit, &w.next);
        };
        lookup("0");
        QVERIFY(w.Shown());
        QCOMPARE(w.Captions(), QStringList({"01", "011", "02"}));
        QCOMPARE(w.ds.RecordCount(), 3); // the listed kits

        // "01" begins "011": the choice is still the kit "01".
        w.Choose("01");
        QVERIFY(!w.Shown());
        QCOMPARE(w.List().Focused(), &w.next);
        // The two rows are now the kit's contents, each with the kit's code and name beside the
        // material.
        QCOMPARE(w.ds.RecordCount(), 2);
        QCOMPARE(w.ds.Text("f_tcmc"), QString("套餐一"));
        QCOMPARE(w.ds.Text("f_tcbm"), QString("01"));
        QCOMPARE(w.ds.Text("f_clbm"), QString("001001001"));
        QCOMPARE(w.ds.Number("f_bzsl"), 2.0);
        QCOMPARE(w.ds.Text("f_jldw1"), QString("个"));

        // No other code begins with 02, so the kit is taken at once and its contents, none here,
        // are loaded.
        lookup("02"); // one kit without contents
        QVERIFY(w.ds.Active());
        QCOMPARE(w.ds.RecordCount(), 0);

        lookup("9"); // no kit: the data set is open and empty
        QVERIFY(w.ds.Active());
        QVERIFY(w.ds.IsEmpty());
        QVERIFY(!w.Shown());
    }
};

PELLAM_DB_TEST(tst_LinkLookup)
#include "tst_LinkLookup.moc"
