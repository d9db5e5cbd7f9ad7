#pragma once
// The list picker of store rooms, keepers and store-room positions.
#include <QDialog>

class QPushButton;
class QTreeWidget;

class TfrmListHelp : public QDialog
{
    Q_OBJECT
public:
    // kind: hkStoreRoom, hkKeeper or hkPosition; filter: for positions, the
    // store-room code prefix. Throws EDatabaseError.
    TfrmListHelp(QWidget *owner, const QString &filter, int kind);

    // "code name" (a position: its code) of the confirmed entry.
    QString Result() const { return m_result; }

    QTreeWidget *lv;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOKClick();

    int m_kind;
    QString m_filter;
    QString m_result;
};
