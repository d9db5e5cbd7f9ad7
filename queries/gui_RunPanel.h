#pragma once
// What a window shows while its query runs off the GUI thread: the search
// animation, the rows read so far and "取消". Hidden while nothing runs. The
// query windows of the periods and the statistics windows both carry one;
// a window whose result shows only whole runs its statement through it.
#include "cls_ResultTable.h"

#include <QBoxLayout>
#include <QVariantList>
#include <QWidget>

class QLabel;
class QPushButton;
class TQueryRunner;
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

    // A statement whose rows come whole with finished; a run still going is
    // cancelled first.
    void Start(const QString &sql, const QVariantList &params);
    // Ends the run without a word from it; false when none was going.
    bool Cancel();
    bool IsRunning() const;
    TResultTable TakeResult();

Q_SIGNALS:
    // The run ended (error empty on success); the rows are in TakeResult.
    void finished(const QString &error);

private:
    TQueryRunner *m_runner = nullptr;
};
