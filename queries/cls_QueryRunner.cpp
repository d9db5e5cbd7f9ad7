#include "cls_QueryRunner.h"

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QUuid>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct TQueryRunner::TRun
{
    QMutex mutex;
    TQueryRunner *owner = nullptr; // cleared when the run is cancelled or the owner goes
    std::atomic<bool> cancelled{false};
    TResultTable result;
    TResultTable first; // under mutex
    bool firstSent = false;
    QString error;
};

namespace {

// Reads every row of the statement on the named connection; stops early
// when stop says so. Progress every so many rows.
// The statement with each "?" outside quotes replaced by its value as the
// driver writes a value: the text the PostgreSQL driver itself puts into the
// EXECUTE of a prepared statement. That driver streams a forward-only result
// row by row only for a statement executed without prepare; a prepared one
// arrives whole before its first row, so the first screen of a large result
// would wait for the last row.
QString WithValues(const QSqlDriver &driver, const QString &sql, const QVariantList &params)
{
    QString out;
    out.reserve(sql.size());
    qsizetype next = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            if (next == params.size())
                throw EDatabaseError(QStringLiteral("more placeholders than values"));
            const QVariant &v = params.at(next++);
            // A null text is NULL, as the driver binds it.
            QSqlField f(QString(), v.metaType());
            if (!v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isNull()))
                f.setValue(v);
            out += driver.formatValue(f);
            continue;
        }
        out += c;
    }
    if (next != params.size())
        throw EDatabaseError(QStringLiteral("more values than placeholders"));
    return out;
}

template <typename Stop, typename Progress>
void ReadAll(QSqlDatabase db, const QString &sql, const QVariantList &params, TResultTable &out,
             Stop stop, Progress progress)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (db.driverName() == QLatin1String("QPSQL")) {
        if (!q.exec(WithValues(*db.driver(), sql, params)))
            throw EDatabaseError(q.lastError().text());
    } else {
        if (!q.prepare(sql))
            throw EDatabaseError(q.lastError().text());
        for (const QVariant &v : params)
            q.addBindValue(v);
        if (!q.exec())
            throw EDatabaseError(q.lastError().text());
    }
    out.Reset(q.record());
    qint64 n = 0;
    while (q.next()) {
        out.AppendRow(q);
        if (++n == TQueryRunner::kFirstRows || (n & 0x3fff) == 0) {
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

void TQueryRunner::Deliver(const std::shared_ptr<TRun> &run, TEvent event, qint64 rows)
{
    if (run != m_run)
        return; // an earlier run that was cancelled
    if (event == evProgress) {
        Q_EMIT progress(rows);
        return;
    }
    if (event == evFirst) {
        QMutexLocker lock(&run->mutex);
        m_result = std::move(run->first);
        lock.unlock();
        Q_EMIT firstRows();
        return;
    }
    m_run.reset();
    m_result = std::move(run->result);
    Q_EMIT finished(run->error);
}

// Threads that keep a connection each between runs: opening a connection
// costs a desktop database the reading of its whole schema, which would
// dominate a small query. A run goes to an idle thread, or to a new one while
// the others still finish runs that were cancelled.
namespace {

struct TSettings
{
    QString driver, database, host, user, password, options;
    int port = -1;
    bool operator==(const TSettings &) const = default;
    static TSettings Of(const QSqlDatabase &db)
    {
        return {db.driverName(), db.databaseName(), db.hostName(), db.userName(),
                db.password(),   db.connectOptions(), db.port()};
    }
};

class TQueryThreads
{
public:
    using TJob = std::function<void(QSqlDatabase &db)>;

    // Called on the thread of the application object; the threads end with
    // it, while the SQL drivers are still there.
    static TQueryThreads &Instance()
    {
        if (!s_instance) {
            s_instance = new TQueryThreads;
            qAddPostRoutine([] {
                delete s_instance;
                s_instance = nullptr;
            });
        }
        return *s_instance;
    }

    // The source connection's settings are read on its own thread.
    void Submit(const QSqlDatabase &source, TJob job)
    {
        std::unique_lock lock(m_mutex);
        m_jobs.push_back({source.connectionName(), TSettings::Of(source), std::move(job)});
        if (m_idle == 0)
            m_threads.emplace_back([this] { Work(); });
        else
            --m_idle;
        lock.unlock();
        m_wake.notify_one();
    }

    ~TQueryThreads()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    struct TQueued
    {
        QString source;
        TSettings settings;
        TJob job;
    };

    void Work()
    {
        const QString name = QStringLiteral("query-") + QUuid::createUuid().toString();
        TSettings open;
        {
            QSqlDatabase db;
            for (;;) {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty())
                    break;
                TQueued next = std::move(m_jobs.front());
                m_jobs.pop_front();
                lock.unlock();
                // The program may have connected elsewhere since the last run.
                const TSettings &wanted = next.settings;
                if (!db.isValid() || !(wanted == open) || !db.isOpen()) {
                    if (db.isValid())
                        db.close();
                    db = QSqlDatabase();
                    QSqlDatabase::removeDatabase(name);
                    db = QSqlDatabase::cloneDatabase(next.source, name);
                    open = wanted;
                }
                next.job(db);
                lock.lock();
                ++m_idle;
            }
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TQueued> m_jobs;
    std::vector<std::thread> m_threads;
    int m_idle = 0;
    bool m_stop = false;
    static inline TQueryThreads *s_instance = nullptr;
};

} // namespace

void TQueryRunner::Start(const QString &sql, const QVariantList &params, TParts parts)
{
    Cancel();
    auto run = std::make_shared<TRun>();
    run->owner = this;
    run->firstSent = parts == WholeResult;
    m_run = run;
    // Posts to the owner while it still wants the run; the lock keeps the
    // owner alive for the call.
    auto post = [run](TEvent event, qint64 rows) {
        QMutexLocker lock(&run->mutex);
        if (!run->owner)
            return;
        QMetaObject::invokeMethod(
            run->owner,
            [owner = run->owner, run, event, rows] { owner->Deliver(run, event, rows); },
            Qt::QueuedConnection);
    };
    TQueryThreads::Instance().Submit(
        DM.g_conn, [run, sql, params, post](QSqlDatabase &db) {
            if (run->cancelled)
                return;
            try {
                if (!db.isOpen() && !db.open())
                    throw EDatabaseError(db.lastError().text());
                ReadAll(db, sql, params, run->result, [&run] { return bool(run->cancelled); },
                        [&run, &post](qint64 n) {
                            if (!run->firstSent) {
                                // The first screen goes ahead of the rest.
                                QMutexLocker lock(&run->mutex);
                                run->first = std::move(run->result);
                                run->result.Reset(run->first.Fields());
                                run->firstSent = true;
                                lock.unlock();
                                post(evFirst, n);
                                return;
                            }
                            post(evProgress, n);
                        });
            } catch (const EDatabaseError &e) {
                run->error = e.Text();
            } catch (const std::exception &e) {
                run->error = QString::fromUtf8(e.what());
            }
            if (!run->error.isEmpty())
                db.close(); // opened again for the next run
            if (!run->cancelled)
                post(evDone, run->result.RowCount());
            else
                run->result = TResultTable();
        });
}
