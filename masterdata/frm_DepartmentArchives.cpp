/*
 * Edits departments in the code tree that the base class runs. DepartmentTexts supplies the base
 * with the wording, table suffix and code names; the constructor supplies the fields and the
 * action labels. After that the overrides do the work: NewRecord makes a record, ShowRecord copies
 * it to the panel, FillRecord copies the panel back, and InUseForDelete tests a department before
 * deletion. NewRecord must keep returning a TDepartment, as InfoOf casts without a check.
 */
#include "frm_DepartmentArchives.h"

#include "cls_DepartmentArchives.h"
#include "dmd_POSDM.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_MaterialPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

TCodeTreeTexts DepartmentTexts()
{
    TCodeTreeTexts t;
    t.windowClass = QStringLiteral("TfrmDepartmentArchives");
    t.caption = QStringLiteral("部门档案管理");
    t.rootText = QStringLiteral("所有部门");
    t.tableSuffix = QStringLiteral("bmda");
    t.codeStem = QStringLiteral("bmbm");
    t.layoutParam = QStringLiteral("Bmjb");
    t.layoutMissing = QStringLiteral("部门级别长度未定义！");
    t.loadMisfitLabel = QStringLiteral("部门编码：");
    t.enterMisfit = QStringLiteral("输入的部门编码不符合编码级别定义！");
    t.saveMisfit = QStringLiteral("输入的部门编码不符合编码级别定义！");
    t.parentMissing = QStringLiteral("输入部门编码的上级编码不存在！\r\n无法保存！");
    t.saveFailed = QStringLiteral("保存部门信息的过程中，出现异常错误。");
    t.lastLevel = QStringLiteral("已到部门级别定义最末级！\r\n不能增加下一级部门！");
    t.childExhausted = QStringLiteral("下一级部门编码已用完！");
    t.siblingExhausted = QStringLiteral("下一级部门编码已用完！");
    t.hasChildren = QStringLiteral("此部门存在分类部门！\r\n此部门无法删除！");
    t.deleteQuestion = QStringLiteral("将删除选定的部门！");
    t.deleteFailed = QStringLiteral("删除部门信息时，出现异常错误。");
    t.printNoSelection = QStringLiteral("请先选择一个部门！");
    t.printTitle = QStringLiteral("部门档案");
    t.printColumns = QStringList{"f_bmbm", "f_bmmc", "f_fzr"};
    t.printCaptions = QStringList{"部门编码", "部门名称", "负责人"};
    return t;
}

TDepartmentInfo &InfoOf(TCodeTreeDocuments &record)
{
    return static_cast<TDepartment &>(record).Info;
}

} // namespace

TfrmDepartmentArchives::TfrmDepartmentArchives(QWidget *parent)
    : TCodeTreeArchive(DepartmentTexts(), true, parent)
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    auto add = [&](const QString &label, const char *name, int maxLength) {
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(maxLength);
        // rowCount is one past the last row in the grid, so each call places its field below the
        // one before.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(label, panel), row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    edtBmbm = add(QStringLiteral("部门编码："), "edtBmbm", 12);
    AcceptNumberOnly(edtBmbm);
    edtBmmc = add(QStringLiteral("部门名称："), "edtBmmc", 20);
    DropApostrophe(edtBmmc);
    edtFzr = add(QStringLiteral("负责人："), "edtFzr", 12);
    DropApostrophe(edtFzr);
    // An empty row after the fields takes the spare height, which keeps them together at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    grid->setColumnStretch(1, 1);
    // Runs last because CodeEdit, NameEdit and SaveField return pointers that have no value until
    // the fields are made.
    BuildEditing(panel, {edtBmbm, edtBmmc, edtFzr},
                 {{QStringLiteral("增加同级别部门"), tgAddSibling},
                  {QStringLiteral("增加次级部门"), tgAdd},
                  {QStringLiteral("删除部门"), tgDelete}});
}

std::unique_ptr<TCodeTreeDocuments> TfrmDepartmentArchives::NewRecord() const
{
    // POSDM is null until the first call, and later calls keep the same instance, so the records
    // share one read query.
    CreatePOSDM();
    return std::make_unique<TDepartment>(POSDM->POSelect, g_sArchivePeriod);
}

// The manager is the last field of the editing order, so Enter there saves instead of moving on.
QWidget *TfrmDepartmentArchives::SaveField() const
{
    return edtFzr;
}

void TfrmDepartmentArchives::ClearPanel()
{
    edtBmbm->clear();
    edtBmmc->clear();
    edtFzr->clear();
}

void TfrmDepartmentArchives::ShowRecord(TCodeTreeDocuments &record)
{
    const TDepartmentInfo &i = InfoOf(record);
    edtBmbm->setText(i.f_bmbm);
    edtBmmc->setText(i.f_bmmc);
    edtFzr->setText(i.f_fzr);
}

void TfrmDepartmentArchives::FillRecord(TCodeTreeDocuments &record, const QString &code, int level)
{
    TDepartmentInfo &i = InfoOf(record);
    // Code and level are taken from the caller rather than worked out from the panel; level 2 is
    // stored as the text "2".
    i.f_bmbm = code;
    i.f_bmmc = edtBmmc->text().trimmed();
    i.f_fzr = edtFzr->text().trimmed();
    i.f_jb = QString::number(level);
    i.f_mj = QStringLiteral("1");
}

bool TfrmDepartmentArchives::InUseForDelete(const QString &code)
{
    const QString prefix = QStringLiteral("部门编码：");
    // The second table is looked at only when the first check returns false, so a use found in the
    // first ends the test.
    return CheckInUse(prefix, PeriodTable(g_sArchivePeriod, QStringLiteral("clrk")),
                      QStringLiteral("bmbm"), false, code, BoxPrompter()) ||
           CheckInUse(prefix, PeriodTable(g_sArchivePeriod, QStringLiteral("clck")),
                      QStringLiteral("bmbm"), false, code, BoxPrompter());
}
