#pragma once
// "关于": the program's name by edition and its release.
#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *lblName = nullptr;
    QLabel *lblversion = nullptr;
    QPushButton *OKButton = nullptr;
};
