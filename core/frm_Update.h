#pragma once
// The upgrade window "数据库升级": offers to bring an older database up to the
// program's data version and runs the upgrade on "升级".
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmUpdate : public QDialog
{
    Q_OBJECT
public:
    TfrmUpdate(const QString &storedVersion, QWidget *owner = nullptr);

    // Installs the window as the one the version check shows.
    static void Install();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QProgressBar *pb = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

private:
    void BitBtn1Click();

    QString m_storedVersion;
    bool m_done = false;
};
