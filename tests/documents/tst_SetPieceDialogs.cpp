// The two kit dialogs of the bill entry windows as an operator drives them,
// on both database kinds (PELLAM_DB_TEST).
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "frm_InputSetPiece.h"
#include "frm_SelectSettPiece.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_LinkList.h"

#include <QtTest>
#include <QtWidgets>
#include <memory>

namespace {

// A dialog of either kind with the kit data set the entry window lends it.
struct TKitDialog
{
    // The data set is made first because the dialog is built on a reference to it. The cast gives
    // both branches of the conditional the common base type, which is all the tests work through.
    explicit TKitDialog(bool stockIn)
        : kit(CreateReadOnlyDataSet()),
          dialog(stockIn ? static_cast<TSetPieceDialog *>(new TfrmInputSetPiece(*kit))
                         : new TfrmSelectSetPiece(*kit))
    {
        dialog->show();
        // Key clicks and focus checks depend on an active window, so the window is waited for
        // before the code edit is given the focus.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->edtBm->setFocus();
    }
    // Replaces what the edit holds, since the first key overwrites the selection. An empty text
    // sends no key at all and leaves the old text selected, so a caller who wants the edit emptied
    // must press Backspace afterwards.
    void Type(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Types a code and presses Enter; then() runs while the lookup waits
    // for its list.
    void LookUp(const QString &code, std::function<void(TLinkListWidget *)> then = {})
    {
        // The callback is queued before Enter is sent, because the key click returns only when the
        // lookup is over. The lookup's own wait for events then delivers it, at a moment when the
        // list can be driven. It gets null if the dialog has no list, so callbacks check for that
        // first.
        Type(dialog->edtBm, code);
        if (then)
            QMetaObject::invokeMethod(
                dialog.get(), [this, then] { then(dialog->findChild<TLinkListWidget *>()); },
                Qt::QueuedConnection);
        QTest::keyClick(dialog->edtBm, Qt::Key_Return);
    }
    // "material=quantity" per row of the kit data set.
    QStringList Contents() const
    {
        // Rows come in data set order, and the comparisons rely on that order. The number format
        // drops trailing zeros: 2.0 gives "001=2" and 0.5 gives "003=0.5".
        QStringList rows;
        for (const QSqlRecord &r : kit->Rows())
            rows << r.value(QStringLiteral("f_clbm")).toString() + u'=' +
                        QString::number(r.value(QStringLiteral("f_bzsl")).toDouble());
        return rows;
    }
    // Asks the application, not the dialog, so it is null when none of the program's windows has
    // the focus.
    QWidget *Focused() const { return QApplication::focusWidget(); }

    // Declared before the dialog so that it is destroyed after it: members go in reverse order,
    // and the dialog refers to this data set.
    std::unique_ptr<TDataSet> kit;
    std::unique_ptr<TSetPieceDialog> dialog;
};

} // namespace

// All cases share the one database filled in initTestCase(), while each builds its own TKitDialog,
// so no dialog state passes between them. A case that changes a table must put it back before it
// can fail.
class tst_SetPieceDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Installed before any dialog is built and removed again in cleanupTestCase().
        InstallLinkDropDown();
        PELLAM_OPEN_NEW_DB();
        const QString clda = CurTable(QStringLiteral("clda"));
        for (const char *code : {"001", "002", "003"})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_jb, f_mj) "
                                   "VALUES (?, ?, '', 1, 1)")
                        .arg(clda),
                    {QLatin1String(code), QStringLiteral("货物") + QLatin1String(code)});
        const QString tcda = CurTable(QStringLiteral("tcda"));
        const QString tcnr = CurTable(QStringLiteral("tcnr"));
        // The codes are chosen for the lookups: "01" matches one kit, "2" is a prefix of both 21
        // and 22, and no code begins with "9".
        for (const auto &[code, name] : {std::pair{"01", "工具包"}, {"21", "清洁包"}, {"22", "办公包"}})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_tcmc) VALUES (?, ?)").arg(tcda),
                    {QLatin1String(code), QString::fromUtf8(name)});
        // Kit 01 holds 2 of 001 and 3 of 002, and kit 22 holds 4 of 001 and 0.5 of 003. The rows
        // carry no goods names; those are stored in the clda table only.
        for (const auto &[kit, goods, qty] :
             {std::tuple{"01", "001", 2.0}, {"01", "002", 3.0}, {"21", "003", 1.0},
              {"22", "001", 4.0}, {"22", "003", 0.5}})
            ExecSql(QStringLiteral("INSERT INTO %1 (f_tcbm, f_spbm, f_bzsl) VALUES (?, ?, ?)")
                        .arg(tcnr),
                    {QLatin1String(kit), QLatin1String(goods), qty});
    }
    void cleanupTestCase()
    {
        RemoveLinkDropDown();
        TestDatabase::CloseAndDrop();
    }
    // Prompts are recorded across cases, so the record is emptied before each row; otherwise a
    // count would include those of earlier rows.
    void init() { Prompt::ClearShown(); }

    // Runs a case once for each dialog kind. Other cases with the same two rows call it from their
    // own data functions.
    void form_data()
    {
        QTest::addColumn<bool>("stockIn");
        QTest::newRow("stock-in") << true;
        QTest::newRow("stock-out") << false;
    }
    void form()
    {
        QFETCH(bool, stockIn);
        TKitDialog k(stockIn);
        TSetPieceDialog &d = *k.dialog;
        QCOMPARE(d.windowTitle(), QString("选择套件"));
        QCOMPARE(d.size(), QSize(264, 139));
        QCOMPARE(d.EdtNumber->text(), QString("1"));
        QCOMPARE(d.KitQuantity(), 1.0);
        // Each control's rectangle is moved into dialog coordinates and must lie wholly inside the
        // 264 by 139 window, so a control cut off at an edge fails under its own name.
        for (QWidget *w : std::initializer_list<QWidget *>{d.edtBm, d.spnbm, d.edtMc, d.EdtNumber,
                                                           d.btnOk, d.btnCancel})
            QVERIFY2(d.rect().contains(QRect(w->mapTo(&d, QPoint(0, 0)), w->size())),
                     qPrintable(w->objectName()));
    }

    // One kit found by its code fills code and name at once and moves on to
    // the quantity; Enter there gives OK with one kit.
    void exactCodeThenEnterTakesOneKit_data() { form_data(); }
    void exactCodeThenEnterTakesOneKit()
    {
        QFETCH(bool, stockIn);
        TKitDialog k(stockIn);
        k.LookUp(QStringLiteral("01"));
        QCOMPARE(k.dialog->edtBm->text(), QString("01"));
        QCOMPARE(k.dialog->edtMc->text(), QString("工具包"));
        QCOMPARE(k.Focused(), k.dialog->EdtNumber);
        QCOMPARE(k.Contents(), (QStringList{"001=2", "002=3"}));
        // The name is not part of the kit's rows, so this shows that the lookup also fetched it
        // from the goods table.
        QCOMPARE(k.kit->Text(QStringLiteral("f_clmc")), QString("货物001"));
        QTest::keyClick(k.dialog->EdtNumber, Qt::Key_Return);
        QCOMPARE(k.dialog->result(), int(QDialog::Accepted));
        QVERIFY(!k.dialog->isVisible());
        QCOMPARE(k.dialog->KitQuantity(), 1.0);
        QVERIFY(Prompt::Shown().isEmpty());
    }

    // A prefix of several codes lists those kits under the code edit; the
    // one chosen is taken.
    void prefixListsTheKits_data() { form_data(); }
    void prefixListsTheKits()
    {
        QFETCH(bool, stockIn);
        TKitDialog k(stockIn);
        QStringList listed;
        QPoint listAt;
        // A failed check inside the callback leaves only the callback. The list's contents and
        // place are therefore copied out and compared after the lookup, where an unfilled copy
        // fails the test.
        k.LookUp(QStringLiteral("2"), [&](TLinkListWidget *list) {
            QVERIFY(list && list->isVisible());
            listAt = list->pos();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                listed << list->topLevelItem(i)->text(0) + u' ' + list->topLevelItem(i)->text(1);
            // One Down moves from the first row, 21, to the second, so Enter takes 22.
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        });
        QCOMPARE(listed, (QStringList{"21 清洁包", "22 办公包"}));
        // The list's position is relative to the dialog, and is expected at the lower left corner
        // of the code edit.
        QCOMPARE(listAt, k.dialog->edtBm->mapTo(k.dialog.get(), QPoint(0, k.dialog->edtBm->height())));
        QCOMPARE(k.dialog->edtBm->text(), QString("22"));
        QCOMPARE(k.dialog->edtMc->text(), QString("办公包"));
        QCOMPARE(k.Contents(), (QStringList{"001=4", "003=0.5"}));
        QCOMPARE(k.Focused(), k.dialog->EdtNumber);
    }

    // Leaving the list without a choice, and a code that finds no kit, take
    // nothing: the kit data set is left empty, so OK adds no line. The
    // stock-in dialog then shows no kit, the stock-out one what was typed.
    void nothingChosenTakesNothing_data()
    {
        // The column shownCode is what the code edit holds afterwards: empty for stock-in, the
        // typed "2" or "9" for stock-out.
        QTest::addColumn<bool>("stockIn");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shownCode");
        QTest::newRow("stock-in, Esc in the list") << true << "esc" << "";
        QTest::newRow("stock-out, Esc in the list") << false << "esc" << "2";
        QTest::newRow("stock-in, list left") << true << "leave" << "";
        QTest::newRow("stock-out, list left") << false << "leave" << "2";
        QTest::newRow("stock-in, no such kit") << true << "none" << "";
        QTest::newRow("stock-out, no such kit") << false << "none" << "9";
    }
    void nothingChosenTakesNothing()
    {
        QFETCH(bool, stockIn);
        QFETCH(QString, how);
        QFETCH(QString, shownCode);
        TKitDialog k(stockIn);
        // A kit found before must not linger either.
        k.LookUp(QStringLiteral("01"));
        k.dialog->edtBm->setFocus();
        if (how == QLatin1String("none")) {
            k.LookUp(QStringLiteral("9"));
        } else {
            // Two kits match "2", so the list opens and the lookup waits. Either Escape or moving
            // the focus to the quantity must end that wait without a choice.
            k.LookUp(QStringLiteral("2"), [&](TLinkListWidget *list) {
                QVERIFY(list && list->isVisible());
                if (how == QLatin1String("esc"))
                    QTest::keyClick(list, Qt::Key_Escape);
                else
                    k.dialog->EdtNumber->setFocus(Qt::MouseFocusReason);
            });
        }
        QVERIFY(k.kit->IsEmpty());
        QCOMPARE(k.dialog->edtBm->text(), shownCode);
        QCOMPARE(k.dialog->edtMc->text(), QString());
        // OK still accepts the dialog with no kit found, so the caller can tell only from the
        // empty data set that there is nothing to add.
        k.dialog->btnOk->click();
        QCOMPARE(k.dialog->result(), int(QDialog::Accepted));
        QVERIFY(k.kit->IsEmpty());
    }

    // A code typed over the one looked up no longer names those contents.
    void editingTheCodeDropsTheKitFound()
    {
        TKitDialog k(false);
        k.LookUp(QStringLiteral("01"));
        // Checked first so that the empty data set below is the work of the edit and not of a
        // failed lookup.
        QCOMPARE(k.kit->RecordCount(), 2);
        k.dialog->edtBm->setFocus();
        // Takes off just the last character, leaving "0". A single changed character is enough to
        // drop both the name and the contents.
        QTest::keyClick(k.dialog->edtBm, Qt::Key_Backspace);
        QVERIFY(k.kit->IsEmpty());
        QCOMPARE(k.dialog->edtMc->text(), QString());
        QCOMPARE(k.dialog->edtBm->text(), QString("0"));
    }

    void quantity_data()
    {
        // The texts of a row are typed one after another into the same dialog, each replacing the
        // one before. The last one that read as a finite number counts: after "2.5", the text
        // "2.5x" leaves 2.5, and with "abc" alone the initial 1 stands.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<double>("quantity");
        QTest::newRow("fraction") << QStringList{"2.5"} << 2.5;
        QTest::newRow("letters after it keep it") << QStringList{"2.5", "2.5x"} << 2.5;
        QTest::newRow("letters at first keep 1") << QStringList{"abc"} << 1.0;
        QTest::newRow("emptied keeps the last") << QStringList{"3", ""} << 3.0;
        QTest::newRow("blanks around") << QStringList{" 4 "} << 4.0;
        QTest::newRow("not a finite number") << QStringList{"2", "inf", "nan"} << 2.0;
    }
    void quantity()
    {
        QFETCH(QStringList, typed);
        QFETCH(double, quantity);
        TKitDialog k(true);
        for (const QString &t : typed) {
            k.dialog->EdtNumber->setFocus();
            k.Type(k.dialog->EdtNumber, t);
            // Type() has only selected the old text here; Backspace deletes it.
            if (t.isEmpty())
                QTest::keyClick(k.dialog->EdtNumber, Qt::Key_Backspace);
        }
        QTest::keyClick(k.dialog->EdtNumber, Qt::Key_Return);
        QCOMPARE(k.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(k.dialog->KitQuantity(), quantity);
    }

    // The buttons answer the mouse and, focused, Enter.
    void buttons_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("确定 clicked") << true << false;
        QTest::newRow("Enter on 确定") << true << true;
        QTest::newRow("取消 clicked") << false << false;
        QTest::newRow("Enter on 取消") << false << true;
    }
    void buttons()
    {
        QFETCH(bool, ok);
        QFETCH(bool, byKey);
        TKitDialog k(true);
        k.LookUp(QStringLiteral("01"));
        QPushButton *button = ok ? k.dialog->btnOk : k.dialog->btnCancel;
        // Enter goes to the focused button itself, so on 取消 it must reject and not set off OK.
        if (byKey) {
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(k.dialog->result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
        QVERIFY(!k.dialog->isVisible());
        // Cancelling does not empty the data set: both rows of kit 01 remain. The caller must go
        // by the dialog's result, not by whether there are rows.
        QCOMPARE(k.kit->RecordCount(), 2);
    }

    void keyRoutes_data()
    {
        // The edits are given by object name, as the test finds them with findChild(). Enter in
        // the code edit is absent because it starts a lookup, which other cases cover.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("code, Down") << "edtBm" << int(Qt::Key_Down) << "EdtNumber";
        QTest::newRow("name, Enter") << "edtMc" << int(Qt::Key_Return) << "EdtNumber";
        QTest::newRow("name, Down") << "edtMc" << int(Qt::Key_Down) << "EdtNumber";
        QTest::newRow("name, Up") << "edtMc" << int(Qt::Key_Up) << "edtBm";
        QTest::newRow("quantity, Up") << "EdtNumber" << int(Qt::Key_Up) << "edtBm";
    }
    void keyRoutes()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        TKitDialog k(false);
        // Set directly, without Enter, so that no lookup runs and moves the focus before the key
        // under test.
        k.dialog->edtBm->setText(QStringLiteral("01"));
        k.dialog->edtMc->setText(QStringLiteral("工具包"));
        auto *source = k.dialog->findChild<QLineEdit *>(from);
        // A line edit entered by Tab selects its text, so the case starts from a selection as an
        // operator tabbing through would.
        source->setFocus(Qt::TabFocusReason);
        QTest::keyClick(source, Qt::Key(key));
        auto *target = qobject_cast<QLineEdit *>(k.Focused());
        // Null if the focus went to something other than a line edit, or nowhere.
        QVERIFY(target);
        QCOMPARE(target->objectName(), to);
        QVERIFY(k.dialog->isVisible());
        // The caret goes behind the text, which is not selected.
        QCoreApplication::processEvents();
        QVERIFY(!target->hasSelectedText());
        // For example 2 behind "01" in the code edit, or 1 behind the initial "1" in the quantity.
        QCOMPARE(target->cursorPosition(), int(target->text().size()));
    }

    // A failing lookup is shown and leaves nothing to add.
    void failingLookupIsShown_data() { form_data(); }
    void failingLookupIsShown()
    {
        QFETCH(bool, stockIn);
        TKitDialog k(stockIn);
        // Fills the data set first, so that finding it empty later proves the failed lookup
        // cleared it.
        k.LookUp(QStringLiteral("01"));
        const QString tcda = CurTable(QStringLiteral("tcda"));
        // With the kit table renamed away, the lookup's query fails in the database itself.
        ExecSql(QStringLiteral("ALTER TABLE %1 RENAME TO tbgone_tcda").arg(tcda));
        k.dialog->edtBm->setFocus();
        // The button beside the code looks up the "01" still standing in the edit.
        k.dialog->spnbm->click();
        // Renamed back before the first check, since a failing check returns at once and would
        // leave the later cases without their kit table.
        ExecSql(QStringLiteral("ALTER TABLE tbgone_tcda RENAME TO %1").arg(tcda));
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().first().title, QString("错误"));
        QVERIFY(k.kit->IsEmpty());
        QCOMPARE(k.dialog->edtBm->text(), QString("01"));
        QVERIFY(k.dialog->isVisible());
    }
};

PELLAM_TEST(tst_SetPieceDialogs)
#include "tst_SetPieceDialogs.moc"
