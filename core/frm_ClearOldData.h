#pragma once
// "清除数据": removes closed periods that ended half a year ago or more. The
// checked periods are always the first lines of the list, so the oldest go
// first; there is no undo.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmClearOldData : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmClearOldData(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    QTreeWidget *lv = nullptr;
    QProgressBar *pb = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    // The old periods listed anew, those of checked marked.
    void LoadOldPeriods(const QStringList &checked = {});
    void Button1Click();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void lvItemChanged(QTreeWidgetItem *item);

    bool m_busy = false;
};
