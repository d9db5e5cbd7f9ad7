#pragma once
// The partner picker "连锁店选择": the store rooms to exchange with when the
// head office calls all of its partners.
#include "cls_Com.h"

#include <QDialog>

class QListWidget;

class TfrmCsSetup : public QDialog
{
    Q_OBJECT
public:
    // partners is replaced on "确 定" when something was chosen.
    TfrmCsSetup(const QString &ownCode, TLsdRecords &partners, QWidget *owner = nullptr);
    QListWidget *lstLeft = nullptr;
    QListWidget *lstRight = nullptr;

    void MoveSelected(bool toRight);
    void MoveAll(bool toRight);
    void Accept();

private:
    TLsdRecords &partners_;
};
