#pragma once
// What the print-scheme export and import dialogs share: the kind group, the
// path with its "浏览", "确定" / "退出" and the progress bar, laid out alike.
#include <QDialog>

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

class TPrintSchemeDialog : public QDialog
{
    Q_OBJECT
public:
    QPushButton *Button1 = nullptr; // 浏览
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 退出
    QProgressBar *ProgressBar1 = nullptr;

protected:
    TPrintSchemeDialog(QWidget *owner, const QString &objectName, const QString &title);
    // Lays the dialog out: the two kind buttons in their group, the path
    // edit with "浏览", the progress bar and the buttons.
    void LayOut(const QString &groupCaption, QWidget *kind1, QWidget *kind2,
                const QString &pathCaption, QLineEdit *path);
};
