#pragma once
// Runs one read-only statement on a database connection of its own, on a
// thread of its own, so the window that asked stays responsive. The rows
// arrive compact (TResultTable) in two parts: the first screen's worth as
// soon as it is read (firstRows), the rest with finished; progress reports
// the rows read so far. A cancelled or abandoned run delivers nothing: its
// statement is interrupted on the database (a grouped statement would
// otherwise go on until its end, returning no row to look for a cancel
// between), and its thread drops what it read, so the caller never waits for
// the database and the next run has the processor and the server to itself.
//
// Each thread keeps a connection of its own, made from the program
// connection's settings (its application name too, so the server lists it as
// this computer's), and made afresh when the program's connection was opened
// anew since. When the server ended it (a restart, the session ended on the
// server), it is made afresh and the statement run once more.
#include "cls_ResultTable.h"

#include <QObject>
#include <QVariantList>
#include <exception>
#include <memory>

// What a window says of a failed run: a lost server connection as such
// (repeating the action works), a wait on another workstation that ended at
// the bound (kLockWaitMs, as on the program's connection) with the busy text
// (its box, see Prompt::BoxFor), any other failure in the window's own words.
// error: a run's, or an exception's of the statement built before it.
QString RunFailureText(const QString &error, const QString &ownText);
QString RunFailureText(const std::exception &error, const QString &ownText);

class TQueryRunner : public QObject
{
    Q_OBJECT
public:
    explicit TQueryRunner(QObject *parent = nullptr);
    ~TQueryRunner() override;

    // Starts the statement on a copy of the program's connection settings;
    // a run still going is cancelled first. A run of a whole result sends no
    // first part: all its rows come with finished (a report shown only whole).
    enum TParts { FirstScreenAhead, WholeResult };
    void Start(const QString &sql, const QVariantList &params, TParts parts = FirstScreenAhead);
    void Cancel();
    bool IsRunning() const { return bool(m_run); }

    // Runs the statement on this thread the same way (the benchmark's
    // baseline and callers that must block). Throws EDatabaseError.
    static TResultTable Fetch(const QString &connectionName, const QString &sql,
                              const QVariantList &params);

    // Rows of the first part: enough to fill a screen.
    static constexpr int kFirstRows = 200;

Q_SIGNALS:
    void progress(qint64 rows);
    // The first kFirstRows rows are in TakeResult (not sent when fewer came).
    void firstRows();
    // error is empty on success, kConnectionLostText when the server could
    // not be reached; the rows (after the first part) are in TakeResult.
    void finished(const QString &error);

public:
    TResultTable TakeResult() { return std::move(m_result); }

private:
    struct TRun;
    enum TEvent { evProgress, evFirst, evDone };
    void Deliver(const std::shared_ptr<TRun> &run, TEvent event, qint64 rows);

    std::shared_ptr<TRun> m_run;
    TResultTable m_result;
};
