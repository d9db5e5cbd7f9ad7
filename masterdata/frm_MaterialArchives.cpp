/*
 * Edits materials in a code tree. The base class drives the work through the overrides here:
 * NewRecord() makes the TMaterial, ShowRecord() and FillRecord() carry its Info to and from the
 * panel, and two checks can stop a save, one on the typed fields and one on the filled record. The
 * tree texts, the default tax rate and the search helper are free functions because the goods
 * browser uses the same texts and search. The period comes from the global g_sArchivePeriod.
 */
#include "frm_MaterialArchives.h"

#include "cls_MaterialArchives.h"
#include "dmd_POSDM.h"
#include "frm_GoodsSearch.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_GridArchives.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "gui_DialogRunner.h"
#include "gui_MaterialPanel.h"
#include "var_GlobeUnit.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const QString kMaterialTitle = QStringLiteral("提示");

// The cast is unchecked. It holds because NewRecord() creates a TMaterial, so a record of another
// type must not be handed to this window.
TMaterialInfo &MaterialInfoOf(TCodeTreeDocuments &record)
{
    return static_cast<TMaterial &>(record).Info;
}

} // namespace

TCodeTreeTexts MaterialTreeTexts()
{
    TCodeTreeTexts t;
    t.windowClass = QStringLiteral("TfrmMaterialArchives");
    t.caption = QStringLiteral("货物档案编辑");
    t.rootText = QStringLiteral("所有货物");
    t.tableSuffix = QStringLiteral("clda");
    t.codeStem = QStringLiteral("clbm");
    t.layoutParam = QStringLiteral("Cljb");
    t.layoutMissing = QStringLiteral("材料级别长度未定义！");
    t.loadMisfitLabel = QStringLiteral("货物编码：");
    t.enterMisfit = QStringLiteral("输入货物的编码不符合编码级别定义！");
    t.saveMisfit = QStringLiteral("输入的货物编码不符合编码级别定义！");
    t.parentMissing = QStringLiteral("输入货物编码的上级编码不存在！\r\n无法保存！");
    t.saveFailed = QStringLiteral("保存货物信息的过程中，出现异常错误。");
    t.childInUse = QStringLiteral("此货物已有业务发生，不能增加次级货物！");
    t.lastLevel = QStringLiteral("已到货物别定义的最末级！\r\n不能增加下一级货物！");
    t.childExhausted = QStringLiteral("下一级货物编码已用完！");
    t.siblingExhausted = QStringLiteral("同级货物编码已用完！");
    t.hasChildren = QStringLiteral("此材料存在分类材料！\r\n此材料无法删除！");
    t.deleteQuestion = QStringLiteral("将删除选定的材料！");
    t.deleteFailed = QStringLiteral("删除货物信息时，出现异常错误。");
    t.printNoSelection = QStringLiteral("请先选择一种货物！");
    t.printTitle = QStringLiteral("材料档案");
    t.printColumns = QStringList{"f_clbm", "f_clhh", "f_clmc", "f_cltm", "f_clcd", "f_ggxh",
                                 "f_clsl", "f_jldw1", "f_jldw2", "f_dwbl2", "f_jldw3", "f_dwbl3",
                                 "f_zhjj", "f_jhcb", "f_zgkc", "f_zdkc"};
    // Same order and count as printColumns, sixteen each: entry 2 here stands for f_clmc. The
    // goods browser replaces entry 2 by its index, so moving the captions means changing that
    // index too.
    t.printCaptions = QStringList{"货物编码", "货物货号", "材料名称", "货物条码", "货物产地",
                                  "规格型号", "税率（%）", "小包装单位", "中包装单位",
                                  "中包装率（%）", "大包装单位", "大包装率（%）", "最后进价",
                                  "计划成本", "最高库存", "最低库存"};
    return t;
}

// The global holds a fraction and the panel a percentage: 0.17 gives "17".
QString DefaultTaxRate()
{
    return QString::number(g_dTaxRate * 100);
}

void OpenGoodsSearch(int target)
{
    // The search window is constructed without arguments, so the global carries the target and
    // must be set before the dialog runs.
    g_iLocateTarget = target;
    TfrmGoodsSearch search;
    ExecDialog(&search);
}

TfrmMaterialArchives::TfrmMaterialArchives(QWidget *parent)
    : TCodeTreeArchive(MaterialTreeTexts(), true, parent)
{
    m_panel = new TMaterialPanel(false, this);
    BuildEditing(m_panel, m_panel->Fields(),
                 {{QStringLiteral("增加同级别货物"), tgAddSibling},
                  {QStringLiteral("增加并复制同级别货物"), tgAddCopy},
                  {QStringLiteral("增加次级货物"), tgAdd},
                  {QStringLiteral("删除货物"), tgDelete}}, true);
    Guard([this] { m_panel->FillStoreRooms(StoreRoomNames()); });
}

std::unique_ptr<TCodeTreeDocuments> TfrmMaterialArchives::NewRecord() const
{
    // POSDM is dereferenced in the next statement, so the data module has to be created first.
    CreatePOSDM();
    return std::make_unique<TMaterial>(POSDM->POSelect, g_sArchivePeriod);
}

QLineEdit *TfrmMaterialArchives::CodeEdit() const { return m_panel->edtClbm; }
QLineEdit *TfrmMaterialArchives::NameEdit() const { return m_panel->edtclmc; }
QWidget *TfrmMaterialArchives::SaveField() const { return m_panel->edtBzq; }
void TfrmMaterialArchives::ClearPanel() { m_panel->Clear(); }

void TfrmMaterialArchives::ShowRecord(TCodeTreeDocuments &record)
{
    m_panel->Show(MaterialInfoOf(record), true);
}

// Presets for a newly proposed code: the default tax rate and the first entry of the store room
// box. With an empty box Qt leaves nothing selected.
void TfrmMaterialArchives::CodeProposed()
{
    m_panel->edtClsl->setText(DefaultTaxRate());
    m_panel->cbo_ssck->setCurrentIndex(0);
}

// Checks that the middle and the large package each have both unit and rate or neither. The first
// failing check shows its message, puts the focus on the field to correct and returns false, which
// leaves the later checks undone.
bool TfrmMaterialArchives::CheckBeforeSave()
{
    const TMaterialPanel &p = *m_panel;
    auto empty = [](QLineEdit *e) { return e->text().trimmed().isEmpty(); };
    auto refuse = [](const QString &text, QLineEdit *focus) {
        Prompt::Message(text, kMaterialTitle, Prompt::Icon::Information);
        focus->setFocus();
        return false;
    };
    if (empty(p.edtJldw2) && !empty(p.edtdwbl2))
        return refuse(QStringLiteral("中包装单位没有输入，请检查！"), p.edtJldw2);
    if (!empty(p.edtJldw2) && empty(p.edtdwbl2))
        return refuse(QStringLiteral("中包装率没有输入，请检查！"), p.edtdwbl2);
    if (empty(p.edtJldw3) && !empty(p.edtdwbl3))
        return refuse(QStringLiteral("大包装单位没有输入，请检查！"), p.edtJldw3);
    if (!empty(p.edtJldw3) && empty(p.edtdwbl3))
        return refuse(QStringLiteral("大包装率单位没有输入，请检查！"), p.edtdwbl3);
    if (!empty(p.edtdwbl2) && p.edtdwbl2->text().trimmed().toDouble() == 0)
        return refuse(QStringLiteral("中包装率输入不合理，请检查！"), p.edtdwbl2);
    if (!empty(p.edtdwbl3) && p.edtdwbl3->text().trimmed().toDouble() == 0)
        return refuse(QStringLiteral("大包装率输入不合理，请检查！"), p.edtdwbl3);
    return true;
}

// Copies the panel into the record as trimmed text. Code and level come from the caller instead of
// the panel. Empty numeric fields become "0", except the tax rate, which falls back to the default
// rate.
void TfrmMaterialArchives::FillRecord(TCodeTreeDocuments &record, const QString &code, int level)
{
    const TMaterialPanel &p = *m_panel;
    auto text = [](QLineEdit *e) { return e->text().trimmed(); };
    auto orZero = [&](QLineEdit *e) {
        const QString t = text(e);
        return t.isEmpty() ? QStringLiteral("0") : t;
    };
    // Prices are rewritten with the configured price precision; the other numbers keep the form in
    // which they were typed.
    auto price = [&](QLineEdit *e) {
        const QString t = text(e);
        return t.isEmpty() ? QStringLiteral("0") : FormatByPrecision(pkPrice, t.toDouble());
    };
    TMaterialInfo &i = MaterialInfoOf(record);
    i.f_clbm = code;
    i.f_clhh = text(p.edtClhh);
    i.f_clmc = text(p.edtclmc);
    i.f_cltm = text(p.edtcltm);
    i.f_clcd = text(p.edtclcd);
    i.f_ggxh = text(p.edtGgxh);
    i.f_clsl = text(p.edtClsl).isEmpty() ? DefaultTaxRate() : text(p.edtClsl);
    i.f_jldw1 = text(p.edtJldw1);
    i.f_jldw2 = text(p.edtJldw2);
    i.f_dwbl2 = orZero(p.edtdwbl2);
    i.f_jldw3 = text(p.edtJldw3);
    i.f_dwbl3 = orZero(p.edtdwbl3);
    i.f_jb = QString::number(level);
    i.f_mj = QStringLiteral("1");
    i.f_zhjj = price(p.edtZhjj);
    i.f_jhcb = price(p.edtJhcb);
    i.f_zgkc = orZero(p.edtZgkc);
    i.f_zdkc = orZero(p.edtZdkc);
    i.f_bzq = orZero(p.edtBzq);
    i.f_ssck = p.cbo_ssck->currentText().trimmed();
}

// Runs on the filled record, as it compares the name and code that FillRecord() put there.
bool TfrmMaterialArchives::ConfirmBeforeSave(TCodeTreeDocuments &record)
{
    const TMaterialInfo &i = MaterialInfoOf(record);
    // The question comes up just for a new code with a name already in use. If the code exists,
    // the save changes a known material and goes on unasked, even when another one has the same
    // name.
    if (!record.NameExists(i.f_clmc) || record.CodeExists(i.f_clbm))
        return true;
    return Prompt::Ask(QStringLiteral("输入的货物名称已存在,是否继续?"), kMaterialTitle, Prompt::Buttons::YesNo,
                       Prompt::Answer::No, Prompt::Icon::Information)
           == Prompt::Answer::Yes;
}

// True blocks the deletion. The message is shown here, before returning, so the caller gets only
// the answer.
bool TfrmMaterialArchives::InUseForDelete(const QString &code)
{
    if (!MaterialInUse(g_sArchivePeriod, code))
        return false;
    Prompt::Message(QStringLiteral("此货物已有业务发生，不能删除此货物！"), kMaterialTitle,
                    Prompt::Icon::Information);
    return true;
}

// Same test as for deleting, but without a message; the wording for this case is childInUse in
// MaterialTreeTexts().
bool TfrmMaterialArchives::InUseForChild(const QString &code)
{
    return MaterialInUse(g_sArchivePeriod, code);
}

void TfrmMaterialArchives::Query()
{
    OpenGoodsSearch(1);
}
