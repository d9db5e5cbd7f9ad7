#pragma once
// What a window shows while its query runs off the GUI thread: the search
// animation, the rows read so far and "取消". Hidden while nothing runs. The
// query windows of the periods and the statistics windows both carry one;
// a window whose result shows only whole runs its statement through it.
//
// While a run goes, "取消" has the keyboard: a window's grid keeps Tab to
// itself, so Enter or Space on "取消" is how the keys stop a run. When the run
// ends the keyboard goes back where it was (Esc still closes the window).
#include "cls_ResultTable.h"

#include <QBoxLayout>
#include <QPointer>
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
    // home: where the keyboard goes after a run when it was nowhere in the
    // window before (a window's first run starts before it shows).
    TRunPanel(QBoxLayout::Direction direction, QWidget *home, QWidget *parent);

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
    QWidget *FocusInWindow() const;

    TQueryRunner *m_runner = nullptr;
    QPointer<QWidget> m_home;
    QPointer<QWidget> m_focusBefore;
    bool m_running = false;
};
