/*
 * Builds the edit form for one goods record and moves a TMaterialInfo into it. The constructor
 * lays out seventeen line edits from top to bottom, then the store-room list; Fields returns those
 * edits, and Clear and SetReadOnly work through it. FillStoreRooms has to run before Show, which
 * can only select a store room already in the list. Reading the edits back is left to the owner of
 * the panel, through the public members.
 */
#include "gui_MaterialPanel.h"

#include "RecordInfoUnit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

// The validator checks characters and not the shape of a number: an empty text passes, so a field
// may stay blank. It filters typing and pasting, while setText bypasses it. The edit is its
// parent, as setValidator takes no ownership.
void AcceptNumberOnly(QLineEdit *edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
}

void DropApostrophe(QLineEdit *edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^']*")), edit));
}

TMaterialPanel::TMaterialPanel(bool browser, QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    int row = 0;
    auto add = [&](const QString &label, const char *name, int maxLength, bool number) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        if (number)
            AcceptNumberOnly(edit);
        else
            DropApostrophe(edit);
        grid->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    edtClbm = add(QStringLiteral("货物编码： "), "edtClbm", 20, true);
    edtClhh = add(QStringLiteral("货物货号： "), "edtClhh", 20, false);
    edtclmc = add(QStringLiteral("货物名称： "), "edtclmc", 60, false);
    edtcltm = add(QStringLiteral("货物条码： "), "edtcltm", 15, true);
    edtclcd = add(QStringLiteral("货物产地： "), "edtclcd", 60, false);
    edtGgxh = add(QStringLiteral("规格型号： "), "edtGgxh", 60, false);
    edtClsl = add(QStringLiteral("税率(%)： "), "edtClsl", 0, true);
    edtJldw1 = add(browser ? QStringLiteral("小包装单位： ") : QStringLiteral("标准计量单位： "),
                   "edtJldw1", 10, false);
    edtJldw2 = add(QStringLiteral("中包装单位： "), "edtJldw2", 10, false);
    edtdwbl2 = add(QStringLiteral("中包装率： "), "edtdwbl2", 0, true);
    edtJldw3 = add(QStringLiteral("大包装单位： "), "edtJldw3", 10, false);
    edtdwbl3 = add(QStringLiteral("大包装率： "), "edtdwbl3", 0, true);
    edtZhjj = add(QStringLiteral("最后进价： "), "edtZhjj", 0, true);
    edtJhcb = add(QStringLiteral("计划成本： "), "edtJhcb", 0, true);
    edtZgkc = add(QStringLiteral("最高库存： "), "edtZgkc", 0, true);
    edtZdkc = add(QStringLiteral("最低库存： "), "edtZdkc", 0, true);
    edtBzq = add(QStringLiteral("保 质 期： "), "edtBzq", 0, true);
    // Seventeen calls have left row at 17, so row - 1 is 16, the line of edtBzq: that edit must
    // stay the last one added or the unit lands beside another field.
    grid->addWidget(new QLabel(QStringLiteral("天"), this), row - 1, 2);
    cbo_ssck = new QComboBox(this);
    cbo_ssck->setObjectName(QStringLiteral("cbo_ssck"));
    grid->addWidget(new QLabel(QStringLiteral("所属仓库： "), this), row, 0, Qt::AlignRight);
    grid->addWidget(cbo_ssck, row, 1);
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(1, 1);
}

// The static casts in Clear and SetReadOnly rely on the list holding nothing but QLineEdit
// pointers, which is why the combo box is left out.
QList<QWidget *> TMaterialPanel::Fields() const
{
    return {edtClbm, edtClhh, edtclmc, edtcltm, edtclcd, edtGgxh, edtClsl, edtJldw1, edtJldw2,
            edtdwbl2, edtJldw3, edtdwbl3, edtZhjj, edtJhcb, edtZgkc, edtZdkc, edtBzq};
}

void TMaterialPanel::Clear()
{
    for (QWidget *w : Fields())
        static_cast<QLineEdit *>(w)->clear();
    // The store room goes with the other fields: kept, it would pass to the
    // next material saved.
    if (cbo_ssck->count() > 0)
        cbo_ssck->setCurrentIndex(0);
}

void TMaterialPanel::FillStoreRooms(const QStringList &names)
{
    cbo_ssck->clear();
    // Entry 0 must be the blank one: Clear and Show select index 0 to mean no store room.
    cbo_ssck->addItem(QString());
    cbo_ssck->addItems(names);
}

void TMaterialPanel::SetReadOnly(bool readOnly)
{
    for (QWidget *w : Fields())
        if (w != edtBzq)
            static_cast<QLineEdit *>(w)->setReadOnly(readOnly);
}

void TMaterialPanel::Show(const TMaterialInfo &i, bool zerosEmpty)
{
    // The match is on the exact text: "0" turns empty, "0.00" stays. The tax rate is set without
    // this filter, so its zero stays visible.
    auto zeroEmpty = [zerosEmpty](const QString &t) {
        return zerosEmpty && t == QLatin1String("0") ? QString() : t;
    };
    edtClbm->setText(i.f_clbm);
    edtClhh->setText(i.f_clhh);
    edtclmc->setText(i.f_clmc);
    edtcltm->setText(i.f_cltm);
    edtclcd->setText(i.f_clcd);
    edtGgxh->setText(i.f_ggxh);
    edtClsl->setText(i.f_clsl);
    edtJldw1->setText(i.f_jldw1);
    edtJldw2->setText(i.f_jldw2);
    edtdwbl2->setText(zeroEmpty(i.f_dwbl2));
    edtJldw3->setText(i.f_jldw3);
    edtdwbl3->setText(zeroEmpty(i.f_dwbl3));
    edtZhjj->setText(zeroEmpty(i.f_zhjj));
    edtJhcb->setText(zeroEmpty(i.f_jhcb));
    edtZgkc->setText(zeroEmpty(i.f_zgkc));
    edtZdkc->setText(zeroEmpty(i.f_zdkc));
    edtBzq->setText(zeroEmpty(i.f_bzq));
    if (i.f_ssck.isEmpty()) {
        cbo_ssck->setCurrentIndex(0);
        return;
    }
    // Counting down lets the last of equal names win: with a blank, A, B, A the search for A stops
    // at index 3.
    for (int k = cbo_ssck->count() - 1; k >= 0; --k) {
        if (cbo_ssck->itemText(k) == i.f_ssck) {
            cbo_ssck->setCurrentIndex(k);
            return;
        }
    }
}
