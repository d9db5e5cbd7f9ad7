#include "cls_QueryRunner.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <thread>

struct TQueryRunner::TRun
{
    QMutex mutex;
    TQueryRunner *owner = nullptr; // cleared when the run is cancelled or the owner goes
    std::atomic<bool> cancelled{false};
    TResultTable result;
    QString error;
};

namespace {

// Reads every row of the statement on the named connection; stops early
// when stop says so. Progress every so many rows.
template <typename Stop, typename Progress>
void ReadAll(QSqlDatabase db, const QString &sql, const QVariantList &params, TResultTable &out,
             Stop stop, Progress progress)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text());
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!q.exec())
        throw EDatabaseError(q.lastError().text());
    out.Reset(q.record());
    qint64 n = 0;
    while (q.next()) {
        out.AppendRow(q);
        if ((++n & 0x3fff) == 0) {
            if (stop())
                return;
            progress(n);
        }
    }
    if (q.lastError().isValid())
        throw EDatabaseError(q.lastError().text());
}

} // namespace

TQueryRunner::TQueryRunner(QObject *parent) : QObject(parent) {}

TQueryRunner::~TQueryRunner()
{
    Cancel();
}

void TQueryRunner::Cancel()
{
    if (!m_run)
        return;
    QMutexLocker lock(&m_run->mutex);
    m_run->owner = nullptr;
    m_run->cancelled = true;
    lock.unlock();
    m_run.reset();
}

TResultTable TQueryRunner::Fetch(const QString &connectionName, const QString &sql,
                                 const QVariantList &params)
{
    TResultTable out;
    ReadAll(QSqlDatabase::database(connectionName), sql, params, out, [] { return false; },
            [](qint64) {});
    return out;
}

void TQueryRunner::Deliver(const std::shared_ptr<TRun> &run, bool done, qint64 rows)
{
    if (run != m_run)
        return; // an earlier run that was cancelled
    if (!done) {
        Q_EMIT progress(rows);
        return;
    }
    m_run.reset();
    m_result = std::move(run->result);
    Q_EMIT finished(run->error);
}

void TQueryRunner::Start(const QString &sql, const QVariantList &params)
{
    Cancel();
    auto run = std::make_shared<TRun>();
    run->owner = this;
    m_run = run;
    const QString source = DM.g_conn.connectionName();
    // Posts to the owner while it still wants the run; the lock keeps the
    // owner alive for the call.
    auto post = [run](bool done, qint64 rows) {
        QMutexLocker lock(&run->mutex);
        if (!run->owner)
            return;
        QMetaObject::invokeMethod(
            run->owner, [owner = run->owner, run, done, rows] { owner->Deliver(run, done, rows); },
            Qt::QueuedConnection);
    };
    std::thread([run, source, sql, params, post] {
        const QString name = QStringLiteral("query-") + QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
            try {
                if (!db.open())
                    throw EDatabaseError(db.lastError().text());
                ReadAll(db, sql, params, run->result, [&run] { return bool(run->cancelled); },
                        [&post](qint64 n) { post(false, n); });
            } catch (const std::exception &e) {
                run->error = QString::fromUtf8(e.what());
                if (run->error.isEmpty())
                    run->error = QStringLiteral("query failed");
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (!run->cancelled)
            post(true, run->result.RowCount());
    }).detach();
}
