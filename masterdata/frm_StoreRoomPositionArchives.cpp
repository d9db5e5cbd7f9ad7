/*
 * Binds the grid archive window to the positions of one store room at a time. The combo box is the
 * state everything hangs on: the archive definition asks for its room code through a callback, a
 * new selection refreshes the archive, and adding and printing are refused while no room is
 * chosen.
 */
#include "frm_StoreRoomPositionArchives.h"

#include "fun_GridArchives.h"
#include "fun_ImportLayouts.h"
#include "fun_Prompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The callback reads the combo box, which the constructor body creates only after the base class
// is built, so it must not be invoked before then.
TfrmStoreRoomPositionArchives::TfrmStoreRoomPositionArchives(QWidget *parent)
    : TGridArchiveWindow({QStringLiteral("TfrmStoreRoomPositionArchives"), QStringLiteral("仓位档案管理"),
                          {QStringLiteral("仓位名称"), QStringLiteral("备    注")},
                          {211, 351},
                          QStringLiteral("sgdStoreRoomPosition"),
                          QStringLiteral("edtStoreRoomPosition")},
                         StoreRoomPositionArchiveDef([this] { return StoreRoomCode(); }), parent)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ww"));
    auto *row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("选择仓库"), panel));
    CmbStoreRoomPosition = new QComboBox(panel);
    CmbStoreRoomPosition->setObjectName(QStringLiteral("CmbStoreRoomPosition"));
    CmbStoreRoomPosition->setMinimumWidth(200);
    row->addWidget(CmbStoreRoomPosition);
    row->addStretch();
    Layout()->insertWidget(1, panel);
    setFixedSize(568, 343 + 30);
    connect(CmbStoreRoomPosition, &QComboBox::currentIndexChanged, this,
            [this] { CmbStoreRoomPositionChange(); });
}

TImportLayout TfrmStoreRoomPositionArchives::ImportLayout() const
{
    return StoreRoomPositionImportLayout();
}

QString TfrmStoreRoomPositionArchives::StoreRoomCode() const
{
    const QString name = CmbStoreRoomPosition->currentText();
    // With nothing chosen the code is empty and no lookup by name is made.
    return name.isEmpty() ? QString() : StoreRoomCodeByName(name);
}

void TfrmStoreRoomPositionArchives::FirstShow()
{
    // Filling an empty combo box changes its current index and would fire the change handler; with
    // signals blocked, the single refresh below does the first load.
    const QSignalBlocker block(CmbStoreRoomPosition);
    CmbStoreRoomPosition->addItems(StoreRoomNames());
    CmbStoreRoomPosition->setCurrentIndex(CmbStoreRoomPosition->count() > 0 ? 0 : -1);
    Archive().Refresh(true);
}

void TfrmStoreRoomPositionArchives::CmbStoreRoomPositionChange()
{
    // The row being edited is not saved when another store room is chosen.
    Guard([&] { Archive().Refresh(true); });
}

// Answers for the base class whether a row may be added; a refusal puts the focus on the combo
// box.
bool TfrmStoreRoomPositionArchives::CanAdd()
{
    if (!CmbStoreRoomPosition->currentText().isEmpty())
        return true;
    Prompt::Message(QStringLiteral("先选择仓库！"), QStringLiteral("提示"), Prompt::Icon::Information);
    CmbStoreRoomPosition->setFocus();
    return false;
}

bool TfrmStoreRoomPositionArchives::CanPrint()
{
    if (!CmbStoreRoomPosition->currentText().isEmpty())
        return true;
    Prompt::Message(QStringLiteral("请先选择一个仓库！"), QStringLiteral("提示"),
                    Prompt::Icon::Information);
    CmbStoreRoomPosition->setFocus();
    return false;
}
