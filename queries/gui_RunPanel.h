#pragma once
// What a window shows while its query runs off the GUI thread: the search
// animation, the rows read so far and "取消". Hidden while nothing runs. The
// query windows of the periods and the statistics windows both carry one.
#include <QBoxLayout>
#include <QWidget>

class QLabel;
class QPushButton;
class TSearchAnimation;

class TRunPanel : public QWidget
{
    Q_OBJECT
public:
    TRunPanel(QBoxLayout::Direction direction, QWidget *parent);

    TSearchAnimation *Animate1 = nullptr;
    QLabel *lblprogress = nullptr;
    QPushButton *btncancel = nullptr;

    void SetRunning(bool running);
    void ShowRows(qint64 rows);
};
