/*
 * Collects the dates and conditions of a log query without running it. One index links a check
 * box, its edit, its row in kConditions and its slot in TLogConditions, so Conditions and
 * SetConditions copy by position. The owner may fill the dialog before showing it and reads it
 * after OK.
 */
#include "frm_logsearchcondition.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Object names are plain ASCII and read as Latin-1, while the caption is Chinese and has to go
// through fromUtf8.
struct TConditionDef
{
    const char *check;
    const char *edit;
    const char *caption;
};
// By TLogConditions::Item.
const TConditionDef kConditions[TLogConditions::Count] = {
    {"chkczybm", "edtczybm", "操作员编码"}, {"chkczymc", "edtczymc", "操作员名称"},
    {"chkmkbm", "edtmkbm", "模块编码"},     {"chkmkmc", "edtmkmc", "模块名称"},
    {"chkbz", "edtbz", "备注"}};
} // namespace

Tfrmlogsearchcondition::Tfrmlogsearchcondition(QWidget *parent)
    : TDateRangeDialog(QStringLiteral("frmlogsearchcondition"), QStringLiteral("操作日志查询条件"),
                       parent)
{
    QGridLayout *grid = Grid();
    for (int i = 0; i < TLogConditions::Count; ++i) {
        checks[i] = new QCheckBox(QString::fromUtf8(kConditions[i].caption), this);
        checks[i]->setObjectName(QLatin1String(kConditions[i].check));
        edits[i] = new QLineEdit(this);
        edits[i]->setObjectName(QLatin1String(kConditions[i].edit));
        // Conditions start at grid row 2, so the five of them take rows 2 to 6 and the two buttons
        // share row 7. A new item moves the buttons down by itself.
        grid->addWidget(checks[i], 2 + i, 0);
        grid->addWidget(edits[i], 2 + i, 1, 1, 2);
    }
    btnallselect = new QPushButton(QStringLiteral("全选"), this);
    btnallselect->setObjectName(QStringLiteral("btnallselect"));
    btnallclear = new QPushButton(QStringLiteral("全清"), this);
    btnallclear->setObjectName(QStringLiteral("btnallclear"));
    grid->addWidget(btnallselect, 2 + TLogConditions::Count, 0);
    grid->addWidget(btnallclear, 2 + TLogConditions::Count, 1);
    connect(btnallselect, &QPushButton::clicked, this, &Tfrmlogsearchcondition::btnallselectClick);
    connect(btnallclear, &QPushButton::clicked, this, &Tfrmlogsearchcondition::btnallclearClick);
}

TLogConditions Tfrmlogsearchcondition::Conditions() const
{
    TLogConditions c;
    for (int i = 0; i < TLogConditions::Count; ++i) {
        // Trimming turns a field of blanks into an empty value, which Active ignores even when its
        // box is ticked.
        c.values[i] = edits[i]->text().trimmed();
        c.ticked[i] = checks[i]->isChecked();
    }
    return c;
}

void Tfrmlogsearchcondition::SetConditions(const TLogConditions &c)
{
    for (int i = 0; i < TLogConditions::Count; ++i) {
        edits[i]->setText(c.values[i]);
        checks[i]->setChecked(c.ticked[i]);
    }
}

void Tfrmlogsearchcondition::btnallselectClick()
{
    for (QCheckBox *c : checks)
        c->setChecked(true);
}

void Tfrmlogsearchcondition::btnallclearClick()
{
    for (QCheckBox *c : checks)
        c->setChecked(false);
    // The remark keeps its text, as it always has.
    for (int i : {TLogConditions::OperatorCode, TLogConditions::OperatorName,
                  TLogConditions::ModuleCode, TLogConditions::ModuleName})
        edits[i]->clear();
}

void Tfrmlogsearchcondition::btnOkClick()
{
    // Hidden with OK; the log window checks the dates and runs the query.
    accept();
}
