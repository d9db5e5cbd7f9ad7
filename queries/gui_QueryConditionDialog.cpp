/*
 * Lays out a dialog from a query's description and turns what the operator enters into a
 * TQueryValues, and back. The constructor files each widget under its condition's key in checks,
 * edits or types, and the other methods look them up there, so a condition that got no widget is
 * met as a null pointer. The OK button closes the dialog after the store room, the dates and the
 * code ranges have passed; Values() can be read after that, while the dialog object still exists.
 * SetValues() does the reverse and fills the dialog with the conditions of an earlier run.
 */
#include "gui_QueryConditionDialog.h"

#include "cls_BillBrowser.h"
#include "frm_Calendar.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SearchPublic.h"
#include "gui_DialogRunner.h"
#include "gui_SearchPublic.h"
#include "gui_WholeTextEdit.h"
#include "var_GlobeUnit.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TQueryConditionDialog::TQueryConditionDialog(const TQueryDescription &query, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_query(query)
{
    setObjectName(query.conditionClass);
    setWindowTitle(query.conditionCaption);

    auto *dates = new QGroupBox(QStringLiteral("日期"), this);
    auto *dateGrid = new QGridLayout(dates);
    // Makes one date line and returns its edit; the calendar button works on that same edit.
    auto dateRow = [&](int row, const QString &label, const char *name, const char *button) {
        // Selected whenever it takes the focus: a date typed whole replaces it.
        auto *edit = new TWholeTextEdit(dates);
        edit->setObjectName(QLatin1String(name));
        auto *b = new QToolButton(dates);
        b->setObjectName(QLatin1String(button));
        b->setText(QStringLiteral("..."));
        connect(b, &QToolButton::clicked, this, [this, edit, b] { PickDate(edit, b); });
        dateGrid->addWidget(new QLabel(label, dates), row, 0);
        dateGrid->addWidget(edit, row, 1);
        dateGrid->addWidget(b, row, 2);
        return edit;
    };
    // A query on a single count date has no end edit: edtenddate stays null, and SetDates() and
    // Values() test for that.
    if (query.singleDate) {
        edtbegindate = dateRow(0, QStringLiteral("盘点日期："), "edtbegindate", "btnbegindate");
    } else {
        edtbegindate = dateRow(0, QStringLiteral("开始日期："), "edtbegindate", "btnbegindate");
        edtenddate = dateRow(1, QStringLiteral("结束日期："), "edtenddate", "btnenddate");
    }

    auto *conds = new QGroupBox(QStringLiteral("条件"), this);
    auto *grid = new QGridLayout(conds);
    // Two conditions a line; a slot is a place on those lines.
    int row = 0;
    // Both stay -1 unless a left-out batch condition gives its place to the type. Then the type
    // moves into batchSlot and the status takes the slot the type would have had.
    int batchSlot = -1, statusSlot = -1;
    for (const TQueryCondition &c : query.conditions) {
        // Without batch accounting the condition gets no widgets. Its slot is closed up by the
        // conditions after it, unless the type is to take it; that works when the batch stands
        // before the type in the description.
        if (c.batch && !g_bBatchAccounting) {
            if (query.typeTakesBatchPlace)
                batchSlot = row++;
            continue;
        }
        int slot = row++;
        if (c.match == TMatch::Type && batchSlot >= 0) {
            statusSlot = slot;
            slot = batchSlot;
        }
        const int col = (slot % 2) * 3;
        const int line = slot / 2;
        if (c.match == TMatch::Type) {
            auto *combo = new QComboBox(conds);
            combo->setObjectName(QStringLiteral("cmb") + c.key);
            combo->setEditable(true);
            if (c.typeItems)
                combo->addItems(c.typeItems());
            // With a check box the first item is preselected, since the tick decides whether the
            // type counts. Without one the type starts empty, because Values() reports such a
            // condition as ticked whatever it holds.
            if (c.hasCheckBox) {
                combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
                auto *check = new QCheckBox(c.caption, conds);
                check->setObjectName(QStringLiteral("chk") + c.key);
                checks.insert(c.key, check);
                grid->addWidget(check, line, col);
            } else {
                combo->setCurrentIndex(-1);
                combo->setEditText(QString());
                grid->addWidget(new QLabel(c.caption, conds), line, col);
            }
            types.insert(c.key, combo);
            grid->addWidget(combo, line, col + 1);
            continue;
        }
        auto *check = new QCheckBox(c.caption, conds);
        check->setObjectName(QStringLiteral("chk") + c.key);
        auto *edit = new QLineEdit(conds);
        edit->setObjectName(QStringLiteral("edt") + c.key);
        checks.insert(c.key, check);
        edits.insert(c.key, edit);
        grid->addWidget(check, line, col);
        if (c.picker != TPicker::None) {
            auto *box = new QHBoxLayout;
            box->setSpacing(0);
            box->addWidget(edit);
            auto *b = new QToolButton(conds);
            b->setObjectName(QStringLiteral("btn") + c.key);
            b->setText(QStringLiteral("..."));
            // The condition is captured by value: c refers into the caller's description, which
            // need not outlive the constructor.
            connect(b, &QToolButton::clicked, this, [this, c] { GuardSlot([&] { Pick(c); }); });
            box->addWidget(b);
            grid->addLayout(box, line, col + 1);
        } else {
            grid->addWidget(edit, line, col + 1);
        }
    }
    if (query.hasStatus) {
        cmbscbz = new QComboBox(conds);
        cmbscbz->setObjectName(QStringLiteral("cmbscbz"));
        cmbscbz->setEditable(true);
        cmbscbz->addItems(kStatusItems);
        cmbscbz->setCurrentIndex(0);
        const int line = statusSlot >= 0 ? statusSlot / 2 : (row + 1) / 2;
        const int col = statusSlot >= 0 ? (statusSlot % 2) * 3 : 0;
        grid->addWidget(new QLabel(QStringLiteral("   查询类别："), conds), line, col);
        grid->addWidget(cmbscbz, line, col + 1);
    }

    btnallselect = new QPushButton(QStringLiteral("全选"), this);
    btnallselect->setObjectName(QStringLiteral("btnallselect"));
    btnallclear = new QPushButton(QStringLiteral("全清"), this);
    btnallclear->setObjectName(QStringLiteral("btnallclear"));
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnallselect, &QPushButton::clicked, this, &TQueryConditionDialog::btnallselectClick);
    connect(btnallclear, &QPushButton::clicked, this, &TQueryConditionDialog::btnallclearClick);
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardSlot([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnallselect);
    buttons->addWidget(btnallclear);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dates);
    layout->addWidget(conds);
    layout->addLayout(buttons);

    // An operator bound to a store room starts with it ticked, except in the
    // opening-stock dialog, where it must be entered.
    const TQueryCondition *store = query.StoreCondition();
    // Both lookups are used unchecked, so the store-room condition must be one with a check box
    // and an edit, not a type and not a batch condition that may be left out.
    if (store && !g_sOperatorStore.isEmpty() && query.presetOwnStore) {
        checks.value(store->key)->setChecked(true);
        edits.value(store->key)->setText(g_sOperatorStore);
    }
}

// The texts are set as given, without any check; btnOkClick() tests them later.
void TQueryConditionDialog::SetDates(const QString &begin, const QString &end)
{
    edtbegindate->setText(begin);
    if (edtenddate)
        edtenddate->setText(end);
}

// Looks among the edits first, then the types. A condition without widgets gives an empty text.
QString TQueryConditionDialog::TextOf(const QString &key) const
{
    if (QLineEdit *e = edits.value(key))
        return e->text().trimmed();
    if (QComboBox *c = types.value(key))
        return c->currentText().trimmed();
    return QString();
}

TQueryValues TQueryConditionDialog::Values() const
{
    TQueryValues v;
    v.begin = NormalizeDate(edtbegindate->text().trimmed(), QStringLiteral("."));
    // With a single date the range is that one day, so begin and end are equal.
    v.end = edtenddate ? NormalizeDate(edtenddate->text().trimmed(), QStringLiteral("."))
                       : v.begin;
    // Texts are collected for all conditions, ticked or not, so that SetValues() can bring back
    // what was typed beside an empty box.
    for (const TQueryCondition &c : m_query.conditions) {
        v.texts.insert(c.key, TextOf(c.key));
        QCheckBox *check = checks.value(c.key);
        if (check && check->isChecked())
            v.ticked.insert(c.key);
        // A condition without a check box of its own cannot be switched off and counts as ticked,
        // even with an empty text.
        if (!c.hasCheckBox)
            v.ticked.insert(c.key);
    }
    if (cmbscbz)
        v.statusText = cmbscbz->currentText().trimmed();
    return v;
}

// Overwrites every edit, type and check box, the preset store room included. The dates are the
// exception: with an empty begin date those already shown stay, so a caller can set default dates
// first and then pass values that have never been filled.
void TQueryConditionDialog::SetValues(const TQueryValues &values)
{
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        it.value()->setText(values.Text(it.key()));
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        it.value()->setEditText(values.Text(it.key()));
    for (auto it = checks.cbegin(); it != checks.cend(); ++it)
        it.value()->setChecked(values.Ticked(it.key()));
    if (cmbscbz)
        cmbscbz->setEditText(values.statusText);
    if (!values.begin.isEmpty())
        SetDates(DottedDate(values.begin), DottedDate(values.end));
}

// Conditions not marked selectAll keep their state here and in btnallclearClick().
void TQueryConditionDialog::btnallselectClick()
{
    for (const TQueryCondition &c : m_query.conditions)
        if (c.selectAll)
            if (QCheckBox *b = checks.value(c.key))
                b->setChecked(true);
}

void TQueryConditionDialog::btnallclearClick()
{
    for (const TQueryCondition &c : m_query.conditions) {
        if (!c.selectAll)
            continue;
        if (QCheckBox *b = checks.value(c.key))
            b->setChecked(false);
        // The text goes only where clearEdit is set; elsewhere just the tick is removed. A type
        // has no entry in edits, so its drop-down keeps its choice.
        if (QLineEdit *e = edits.value(c.key); e && c.clearEdit)
            e->clear();
    }
}

// Stops at the first failure with the dialog still open, so the operator sees one message at a
// time and keeps what was entered. The order of the two dates is not compared here;
// TQueryResultWindow::RunQuery() refuses a reversed range.
void TQueryConditionDialog::btnOkClick()
{
    auto refuse = [](const QString &text) {
        Prompt::Message(text, QStringLiteral("提示"), Prompt::Icon::Information);
    };
    if (const TQueryCondition *store = m_query.StoreCondition()) {
        if (!CheckStoreScope(checks.value(store->key)->isChecked(), TextOf(store->key))) {
            refuse(kStoreScopeMessage);
            edits.value(store->key)->setFocus();
            return;
        }
    }
    // A date passes when its normalized form has 8 characters, as "2024.03.05" does as "20240305";
    // an empty field fails.
    const auto valid = [](QLineEdit *e) {
        return NormalizeDate(e->text().trimmed(), QStringLiteral(".")).size() == 8;
    };
    // A refused date keeps the keyboard, selected for the date typed again.
    const auto refuseDate = [&refuse](const QString &text, QLineEdit *field) {
        refuse(text);
        FocusWhole(field);
    };
    if (m_query.singleDate) {
        if (!valid(edtbegindate))
            return refuseDate(QStringLiteral("盘点日期输入错误,请重新输入"), edtbegindate);
    } else {
        // Both are tested before any message, so that two wrong dates give one message naming both
        // and the keyboard goes to the begin date.
        const bool b = valid(edtbegindate), e = valid(edtenddate);
        if (!b && !e)
            return refuseDate(QStringLiteral("开始日期和结束日期都输入错误,请重新输入"), edtbegindate);
        if (!b)
            return refuseDate(QStringLiteral("开始日期输入错误,请重新输入"), edtbegindate);
        if (!e)
            return refuseDate(QStringLiteral("结束日期都输入错误,请重新输入"), edtenddate);
    }
    // A true result means the range was refused. The text is tested whether or not its condition
    // is ticked.
    for (const TQueryCondition &c : m_query.conditions)
        if (c.checkRange && CheckCodeRange(TextOf(c.key), BoxPrompter()))
            return;
    hide();
    accept();
}

// Called from the buttons that the constructor makes beside an edit, so the edit exists for the
// key.
void TQueryConditionDialog::Pick(const TQueryCondition &c)
{
    QLineEdit *edit = edits.value(c.key);
    const QString current = edit->text();
    QString picked;
    switch (c.picker) {
    case TPicker::Goods: picked = PickGoods(current); break;
    case TPicker::Department: picked = PickDepartment(current); break;
    case TPicker::Supplier: picked = PickSupplier(current); break;
    case TPicker::StoreRoom: picked = PickStoreRoom(current); break;
    case TPicker::Keeper: picked = PickKeeper(current); break;
    case TPicker::Position:
        // The position picker also gets the text of the store-room condition named by
        // pickerStoreKey, and its result is taken whole instead of being split into fields.
        edit->setText(PickPosition(current, TextOf(c.pickerStoreKey)));
        return;
    case TPicker::None: return;
    }
    // The other pickers return several fields separated by spaces; pickerField says which of them
    // belongs in this edit.
    edit->setText(GetStrField(picked, u' ', quint8(c.pickerField)));
}

void TQueryConditionDialog::PickDate(QLineEdit *edit, QWidget *button)
{
    auto *picker = new TfrmCalendar(this, edit, true);
    // Such a query opens the calendar at this computer's date instead of the date the calendar
    // chose itself.
    if (m_query.calendarOnLocalClock)
        picker->mc->setSelectedDate(QDate::currentDate());
    picker->move(button->mapToGlobal(QPoint(0, 0)));
    ExecDialog(picker);
}
