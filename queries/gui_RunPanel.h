#pragma once
// What a window shows while its query runs off the GUI thread: the search
// animation, the rows read so far and "取消". Hidden while nothing runs. The
// query windows of the periods and the statistics windows both carry one;
// a window whose result shows only whole runs its statement through it.
//
// While a run goes, "取消" has the keyboard and keeps it: Tab, Shift+Tab and
// the arrow keys leave it where it is, and the window's grid (home) takes no
// focus until the run ends, so no key can carry the keyboard off to a grid
// that keeps Tab to itself. Enter or Space on "取消" is how the keys stop a
// run. When the run ends the keyboard goes back where it was (Esc still
// closes the window).
#include "cls_ResultTable.h"

#include <QBoxLayout>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <optional>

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

protected:
    // Tab and Shift+Tab from "取消" (and the arrow keys of a button) end here.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *FocusInWindow() const;
    void HoldHome(bool hold);

    TQueryRunner *m_runner = nullptr;
    QPointer<QWidget> m_home;
    QPointer<QWidget> m_focusBefore;
    bool m_running = false;
    // The home's own focus policy while the run holds it at none.
    std::optional<Qt::FocusPolicy> m_homePolicy;
};
