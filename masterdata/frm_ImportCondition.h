#pragma once
// The option dialog of the worksheet imports: what happens with a code that
// exists already. Opens with "skip" checked.
#include "fun_ExcelImport.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

class TfrmImportCondition : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImportCondition(QWidget *owner = nullptr);

    // The mode of the checked option.
    TImportMode Mode() const;

    QRadioButton *rbSkip;
    QRadioButton *rbCover;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};
