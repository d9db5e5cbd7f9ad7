/*
 * Shows the material tree for reading, on the same base class, record type and panel as the
 * material archive. Editing is shut out in several places that belong together: the base is built
 * without its editing flag, the panel is read-only, the command list has no add, save or delete,
 * and FillRecord() does nothing. Selecting a node still loads a TMaterial, which ShowRecord()
 * passes to the panel.
 */
#include "frm_ScanMaterial.h"

#include "cls_MaterialArchives.h"
#include "dmd_POSDM.h"
#include "frm_MaterialArchives.h"
#include "fun_GridArchives.h"
#include "fun_ArchivesShareFunction.h"
#include "gui_MaterialPanel.h"

#include <QLineEdit>

namespace {

TCodeTreeTexts BrowserTexts()
{
    // Starts from the archive's texts, so table, code column and layout settings stay the same for
    // both windows; only the differences are set below.
    TCodeTreeTexts t = MaterialTreeTexts();
    t.windowClass = QStringLiteral("TfrmScanMaterial");
    t.caption = QStringLiteral("货物档案浏览");
    // Index 2 is the caption of f_clmc and depends on the order in MaterialTreeTexts().
    t.printCaptions[2] = QStringLiteral("货物名称");
    return t;
}

} // namespace

TfrmScanMaterial::TfrmScanMaterial(QWidget *parent) : TCodeTreeArchive(BrowserTexts(), false, parent)
{
    m_panel = new TMaterialPanel(true, this);
    m_panel->SetReadOnly(true);
    // A command added here must not change data, since this window has no working FillRecord() to
    // back a save.
    Build(m_panel,
          {{QStringLiteral("展开"), tgExpand, QStringLiteral("Ctrl+O"), QKeySequence(QStringLiteral("Ctrl+O"))},
           {QStringLiteral("收缩"), tgCollapse, QStringLiteral("Ctrl+E"), QKeySequence(QStringLiteral("Ctrl+E"))},
           {QStringLiteral("向上"), tgUp, QStringLiteral("PageUp"), QKeySequence(Qt::Key_PageUp)},
           {QStringLiteral("向下"), tgDown, QStringLiteral("PageDown"), QKeySequence(Qt::Key_PageDown)},
           {QStringLiteral("查询"), tgQuery, QStringLiteral("Ctrl+Q"), QKeySequence(QStringLiteral("Ctrl+Q"))},
           {QStringLiteral("刷新"), tgRefresh, QStringLiteral("Ctrl+R"), QKeySequence(QStringLiteral("Ctrl+R"))},
           {QStringLiteral("预览"), tgPreview, QStringLiteral("Ctrl+W"), QKeySequence(QStringLiteral("Ctrl+W"))},
           {QStringLiteral("打印"), tgPrint, QStringLiteral("Ctrl+P"), QKeySequence(QStringLiteral("Ctrl+P"))},
           {QStringLiteral("退出"), tgExit, QStringLiteral("ESC"), QKeySequence(Qt::Key_Escape)}},
          {});
    WireFields(m_panel->Fields());
    Guard([this] { m_panel->FillStoreRooms(StoreRoomNames()); });
}

std::unique_ptr<TCodeTreeDocuments> TfrmScanMaterial::NewRecord() const
{
    // Creates the data module before POSDM is used below.
    CreatePOSDM();
    return std::make_unique<TMaterial>(POSDM->POSelect, g_sArchivePeriod);
}

QLineEdit *TfrmScanMaterial::CodeEdit() const { return m_panel->edtClbm; }
QLineEdit *TfrmScanMaterial::NameEdit() const { return m_panel->edtclmc; }
void TfrmScanMaterial::ClearPanel() { m_panel->Clear(); }

void TfrmScanMaterial::ShowRecord(TCodeTreeDocuments &record)
{
    // The cast relies on NewRecord() above, which makes a TMaterial.
    m_panel->Show(static_cast<TMaterial &>(record).Info, false);
}

void TfrmScanMaterial::Query()
{
    OpenGoodsSearch(2);
}
