#pragma once
// "设置" + kind + "级别": the code-level layout of materials, departments or
// suppliers, one spin box per level. Levels already used by codes are locked.
#include "fun_SysMsg.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TFrmSetLevel : public QDialog
{
    Q_OBJECT
public:
    // Reads the levels in use of the current period's table of that suffix;
    // throws EDatabaseError.
    static TFrmSetLevel *CreateForEdit(QWidget *owner, QLineEdit *target, int maximum,
                                       const QString &suffix, const QString &kind);

    std::array<QSpinBox *, TLevelLayout::kLevels> spe{};
    QLabel *lblLimit = nullptr;
    QLabel *lblRemaining = nullptr;
    QPushButton *BitBtn1 = nullptr;

    const TLevelLayout &Layout() const { return m_layout; }

private:
    TFrmSetLevel(QWidget *owner, QLineEdit *target, const TLevelLayout &layout,
                 const QString &kind);
    void UpdateRemaining();
    void BitBtn1Click();

    QLineEdit *m_target;
    TLevelLayout m_layout;
};
