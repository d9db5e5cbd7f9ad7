#pragma once
// The item dialog "传送数据设置": which tables the head office sends down and
// a branch sends up, kept in Comm.ini.
#include <QDialog>
#include <map>

class QCheckBox;

class TfrmZbSetup : public QDialog
{
    Q_OBJECT
public:
    TfrmZbSetup(const QString &commIni, QWidget *owner = nullptr);
    // The check box of an item ("clda"), by its section name chbox_<item>.
    QCheckBox *Box(const QString &item) const;

private:
    void Accept();
    QString ini_;
    std::map<QString, QCheckBox *> boxes_;
};
