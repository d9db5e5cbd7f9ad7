#pragma once
// The wait box: a small caption-less window above every other window of the
// program while a long query or backup runs. The caller shows it modelessly,
// lets the message loop run once so it paints, works, and frees it.
#include <QDialog>

class QLabel;
class QTimer;

// The small find-file animation of the wait box.
class TSearchAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchAnimation(QWidget *parent = nullptr);
    bool IsActive() const;
    void SetActive(bool active);
    int Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer = nullptr;
    int m_frame = 0;
};

class TfrmSearchWait : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSearchWait(QWidget *owner = nullptr);

    QLabel *Label1 = nullptr;
    TSearchAnimation *amtSearch = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
