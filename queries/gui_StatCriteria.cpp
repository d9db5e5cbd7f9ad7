/*
 * Builds a criteria dialog from a TStatDialogDesc and carries its contents to and from
 * TStatCriteriaValues. The constructor turns each described field into a TRow of check box and
 * edit, and the later methods find their widgets by walking m_rows or by key through Check and
 * Edit. The date edits and the warning-days box exist only when the description asks for them, so
 * their null pointers tell the other methods to leave them out. Dates stand dotted in the edits
 * and undotted in the values. OK runs Validate before it accepts, so a caller should read Values
 * after an accepted dialog.
 */
#include "gui_StatCriteria.h"

#include "frm_Calendar.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SearchPublic.h"
#include "gui_DialogRunner.h"
#include "gui_SearchPublic.h"
#include "gui_WholeTextEdit.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each 9 demands a digit, the dots are fixed, and the character after the semicolon makes a
// missing digit show as a blank.
const QString kDateMask = QStringLiteral("9999.99.99; ");

// Turns 20240305 into 2024.03.05, the form the input mask takes; Values does the reverse by
// removing the dots. It cuts by position, so the input has to be eight digits.
QString DottedDate(const QString &yyyymmdd)
{
    return yyyymmdd.left(4) + u'.' + yyyymmdd.mid(4, 2) + u'.' + yyyymmdd.mid(6, 2);
}

void Info(const QString &text)
{
    Prompt::Message(text, QStringLiteral("提示"), Prompt::Icon::Information);
}

} // namespace

TStatCriteriaDialog::TStatCriteriaDialog(const TStatDialogDesc &desc, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_desc(desc)
{
    setObjectName(QLatin1String(desc.objectName));
    setWindowTitle(QString::fromUtf8(desc.caption));
    auto *layout = new QVBoxLayout(this);

    if (desc.dateRange) {
        auto *group = new QGroupBox(QStringLiteral("日期范围"), this);
        group->setObjectName(QStringLiteral("gpbDate"));
        auto *g = new QGridLayout(group);
        // Both ends of the range start at today's date, read once so that the two edits agree.
        const QString today = GetTodayText();
        auto dateRow = [&](int row, const char *label, const char *edit, const char *button) {
            // Selected whenever it takes the focus: a date typed whole replaces it.
            auto *e = new TWholeTextEdit(group);
            e->setObjectName(QLatin1String(edit));
            e->setInputMask(kDateMask);
            e->setText(today);
            auto *b = new QToolButton(group);
            b->setObjectName(QLatin1String(button));
            b->setText(QStringLiteral("..."));
            b->setAutoRaise(true);
            connect(b, &QToolButton::clicked, this, [this, e, b] {
                // The calendar gets the edit itself to work on, and is moved to the screen
                // position of the button that opened it.
                auto *picker = new TfrmCalendar(this, e, true);
                picker->move(b->mapToGlobal(QPoint(0, 0)));
                ExecDialog(picker);
            });
            g->addWidget(new QLabel(QString::fromUtf8(label), group), row, 0);
            g->addWidget(e, row, 1);
            g->addWidget(b, row, 2);
            return e;
        };
        edtBeginDate = dateRow(0, "开始日期：", "edtBeginDate", "btnBeginDate");
        edtEndDate = dateRow(1, "结束日期：", "edtEndDate", "btnEndDate");
        layout->addWidget(group);
    }

    auto *group = new QGroupBox(QStringLiteral("条件"), this);
    auto *g = new QGridLayout(group);
    int r = 0;
    for (const TStatField &f : desc.fields) {
        // The row keeps a copy of the field description beside its two widgets, so later lookups
        // by key need only m_rows.
        TRow row{f, new QCheckBox(QString::fromUtf8(f.caption), group), new QLineEdit(group)};
        row.check->setObjectName(QLatin1String(f.check));
        row.edit->setObjectName(QLatin1String(f.edit));
        g->addWidget(row.check, r, 0);
        g->addWidget(row.edit, r, 1);
        if (f.pick != TStatPick::None) {
            auto *b = new QToolButton(group);
            b->setObjectName(QLatin1String(f.button));
            b->setText(QStringLiteral("..."));
            b->setAutoRaise(true);
            // The row is captured by value: push_back below may move the elements of m_rows, and a
            // reference to the loop's local would dangle. The copied widget pointers stay good
            // because the dialog owns the widgets.
            connect(b, &QToolButton::clicked, this,
                    [this, row] { GuardSlot([&] { Pick(row); }); });
            g->addWidget(b, r, 2);
        }
        // Without position management the criterion stays visible but takes no input; its row is
        // still added to m_rows, so Values reports it too.
        if (f.pick == TStatPick::Position && desc.positionNeedsManagement &&
            !g_bPositionManagement) {
            row.check->setEnabled(false);
            row.edit->setEnabled(false);
        }
        m_rows.push_back(row);
        ++r;
    }
    if (desc.warningDays) {
        sedtWarningDays = new QSpinBox(group);
        sedtWarningDays->setObjectName(QStringLiteral("sedtWarningDays"));
        sedtWarningDays->setRange(0, 10000000);
        sedtWarningDays->setValue(0);
        auto *days = new QHBoxLayout;
        days->addWidget(new QLabel(QStringLiteral("预警天数："), group));
        days->addWidget(sedtWarningDays, 1);
        days->addWidget(new QLabel(QStringLiteral("天"), group));
        // r is now the row after the last criterion; the spin box with its two labels spans the
        // three columns used by box, edit and picker.
        g->addLayout(days, r, 0, 1, 3);
    }
    layout->addWidget(group);

    auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    QPushButton *all = button("btnallselect", "全选");
    QPushButton *none = button("btnallclear", "全清");
    QPushButton *ok = button("btnOk", "确定");
    QPushButton *cancel = button("btnCancel", "取消");
    connect(all, &QPushButton::clicked, this, &TStatCriteriaDialog::btnallselectClick);
    connect(none, &QPushButton::clicked, this, &TStatCriteriaDialog::btnallclearClick);
    connect(ok, &QPushButton::clicked, this, [this] { GuardSlot([this] { btnOkClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The dialog keeps the size its contents need and cannot be resized by the operator.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // An operator bound to a store room starts inside it.
    if (!g_sOperatorStore.isEmpty())
        if (QCheckBox *c = Check(QStringLiteral("ckbm"))) {
            c->setChecked(true);
            Edit(QStringLiteral("ckbm"))->setText(g_sOperatorStore);
        }
}

// Gives null when the description has no criterion of that key, so callers test the result before
// using it.
QCheckBox *TStatCriteriaDialog::Check(const QString &key) const
{
    for (const TRow &r : m_rows)
        if (key == QLatin1String(r.field.key))
            return r.check;
    return nullptr;
}

QLineEdit *TStatCriteriaDialog::Edit(const QString &key) const
{
    for (const TRow &r : m_rows)
        if (key == QLatin1String(r.field.key))
            return r.edit;
    return nullptr;
}

// Fills the row's edit from the picker of its kind. The name cases set field to 2 and fall through
// to the code case, so one picker serves both: from a result of "01 Main", StoreCode keeps "01"
// and StoreName keeps "Main".
void TStatCriteriaDialog::Pick(const TRow &row)
{
    const QString current = row.edit->text();
    QString result;
    int field = 1;
    switch (row.field.pick) {
    case TStatPick::GoodsName: field = 2; [[fallthrough]];
    case TStatPick::GoodsCode: result = PickGoods(current); break;
    case TStatPick::StoreName: field = 2; [[fallthrough]];
    case TStatPick::StoreCode: result = PickStoreRoom(current); break;
    case TStatPick::DepartName: field = 2; [[fallthrough]];
    case TStatPick::DepartCode: result = PickDepartment(current); break;
    case TStatPick::Position: {
        // The position picker also needs the store room, taken from the "ckbm" edit whether or not
        // its box is checked; an empty text goes in when there is no such criterion. Its result is
        // used whole, not split into fields.
        QLineEdit *store = Edit(QStringLiteral("ckbm"));
        row.edit->setText(PickPosition(current, store ? store->text() : QString()));
        row.edit->setFocus();
        return;
    }
    case TStatPick::None: return;
    }
    row.edit->setText(GetStrField(result, u' ', quint8(field)));
    row.edit->setFocus();
}

TStatCriteriaValues TStatCriteriaDialog::Values() const
{
    TStatCriteriaValues v;
    if (edtBeginDate) {
        // 2024.03.05 becomes 20240305. Without a date range both dates stay empty.
        v.beginDate = edtBeginDate->text().remove(u'.');
        v.endDate = edtEndDate->text().remove(u'.');
    }
    if (sedtWarningDays)
        v.warningDays = sedtWarningDays->value();
    // Unchecked criteria are stored as well, with their text, so SetValues can bring back the
    // dialog as it was left.
    for (const TRow &r : m_rows)
        v.fields.insert(QLatin1String(r.field.key),
                        {r.check->isChecked(),
                         m_desc.trimTexts ? r.edit->text().trimmed() : r.edit->text()});
    return v;
}

void TStatCriteriaDialog::SetValues(const TStatCriteriaValues &v)
{
    if (edtBeginDate) {
        edtBeginDate->setText(DottedDate(v.beginDate));
        edtEndDate->setText(DottedDate(v.endDate));
    }
    if (sedtWarningDays)
        sedtWarningDays->setValue(v.warningDays);
    // Each row is overwritten, including a store room preset by the constructor; a key absent from
    // v gives a default TStatCriterion.
    for (const TRow &r : m_rows) {
        const TStatCriterion c = v.fields.value(QLatin1String(r.field.key));
        r.check->setChecked(c.checked);
        r.edit->setText(c.text);
    }
}

void TStatCriteriaDialog::btnallselectClick()
{
    for (const TRow &r : m_rows)
        r.check->setChecked(true);
}

void TStatCriteriaDialog::btnallclearClick()
{
    for (const TRow &r : m_rows)
        r.check->setChecked(false);
}

// Checks run from the form of each date to the range and then to the store room, and the first
// failure ends them. The format has to pass first, since the comparisons below are on text and
// follow the calendar only for full dates of one width: 2024.03.05 sorts before 2024.03.10.
bool TStatCriteriaDialog::Validate()
{
    // A refused date keeps the keyboard, selected for the date typed again.
    auto refuse = [](const QString &text, QLineEdit *field) {
        // The message box comes before the focus is set, so the field gets the keyboard after the
        // box has closed.
        Info(text);
        FocusWhole(field);
        return false;
    };
    if (edtBeginDate) {
        const QString begin = edtBeginDate->text();
        const QString end = edtEndDate->text();
        if (NormalizeDate(begin, QStringLiteral(".")).isEmpty())
            return refuse(QStringLiteral("开始日期错误"), edtBeginDate);
        if (NormalizeDate(end, QStringLiteral(".")).isEmpty())
            return refuse(QStringLiteral("结束日期错误"), edtEndDate);
        if (begin < GetFirstPeriodDate())
            return refuse(QStringLiteral("开始日期不能小于首期的起始日期"), edtBeginDate);
        if (begin > end)
            return refuse(QStringLiteral("开始日期不能大于结束日期"), edtBeginDate);
    }
    QCheckBox *store = Check(QStringLiteral("ckbm"));
    QLineEdit *storeEdit = Edit(QStringLiteral("ckbm"));
    // A dialog without a "ckbm" criterion is checked as one with no store room chosen, so the
    // operator's scope is tested in that case as well.
    if (!CheckStoreScope(store && store->isChecked(), storeEdit ? storeEdit->text().trimmed() : QString())) {
        Info(kStoreScopeMessage);
        if (storeEdit)
            storeEdit->setFocus();
        return false;
    }
    return true;
}

void TStatCriteriaDialog::btnOkClick()
{
    if (Validate())
        accept();
}
