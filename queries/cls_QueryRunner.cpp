#include "cls_QueryRunner.h"

#include "dmd_DataModule.h"
#include "fun_DatabaseFailure.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QUuid>
#include <QWaitCondition>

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
    // Stops the statement while it runs (under mutex): the thread sets it
    // before the statement and clears it after, waking statementEnded.
    std::function<void()> interrupt;
    QWaitCondition statementEnded;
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

// Threads that keep a connection each between runs: opening a connection
// costs a desktop database the reading of its whole schema, which would
// dominate a small query. A run goes to an idle thread, or to a new one while
// the others still end runs that were cancelled.
namespace {

struct TSettings
{
    QString driver, database, host, user, password, options;
    int port = -1;
    // The program connection opened anew has a new number (the server
    // restarted, the operator chose another database of the same name).
    quint64 generation = 0;
    bool operator==(const TSettings &) const = default;
    // Read on the source connection's thread.
    static TSettings Of(const QSqlDatabase &db)
    {
        return {db.driverName(), db.databaseName(), db.hostName(), db.userName(),
                db.password(),   db.connectOptions(), db.port(), Generation(db)};
    }

private:
    // A connection opened anew is a new driver object; the number rides on
    // it, so no address of a closed one is ever taken for it.
    static quint64 Generation(const QSqlDatabase &db)
    {
        static quint64 last = 0;
        QSqlDriver *driver = db.driver();
        if (!driver)
            return 0;
        const char *key = "pellamQueryGeneration";
        QVariant n = driver->property(key);
        if (!n.isValid()) {
            n = ++last;
            driver->setProperty(key, n);
        }
        return n.toULongLong();
    }
};

// A query thread's connection, made from the program connection's settings.
class TThreadConnection
{
public:
    TThreadConnection() : m_name(QStringLiteral("query-") + QUuid::createUuid().toString()) {}
    ~TThreadConnection() { Drop(); }

    // The open connection for the settings: made afresh when asked, when the
    // settings changed or when it is not open (the server driver counts a
    // broken connection as closed). Throws EDatabaseError.
    QSqlDatabase &Open(const TSettings &wanted, bool afresh)
    {
        if (afresh || !m_db.isValid() || !(wanted == m_settings) || !m_db.isOpen()) {
            Drop();
            m_db = QSqlDatabase::addDatabase(wanted.driver, m_name);
            m_db.setDatabaseName(wanted.database);
            m_db.setHostName(wanted.host);
            m_db.setUserName(wanted.user);
            m_db.setPassword(wanted.password);
            m_db.setConnectOptions(wanted.options);
            m_db.setPort(wanted.port);
            m_settings = wanted;
            if (!m_db.open())
                throw EDatabaseError(m_db.lastError().text());
            // A report over a year costs the server enough for it to compile
            // the statement's expressions to machine code, which takes up to
            // two seconds of the run and does not look for a cancel: a cancel
            // that came during it left the server busy until it ended. This
            // session does without it, so a cancel ends the statement at any
            // point (a server before the setting existed refuses it, and has
            // no such compilation).
            if (wanted.driver == QLatin1String("QPSQL"))
                QSqlQuery(m_db).exec(QStringLiteral("SET jit = off"));
            // Behind another workstation's lock (a carry-over making the
            // period's tables anew) a query is told so within the bound, as
            // the program's own connection is.
            SqlDialect::BoundLockWaits(m_db);
        }
        return m_db;
    }

    // True when a failure with this text means the server connection is gone.
    bool Lost(const QString &failure) const
    {
        return m_settings.driver == QLatin1String("QPSQL") &&
               (!m_db.isValid() || !m_db.isOpen() || IsConnectionLossFailure(failure));
    }

private:
    void Drop()
    {
        if (m_db.isValid())
            m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    QString m_name;
    TSettings m_settings;
    QSqlDatabase m_db;
};

class TQueryThreads
{
public:
    using TJob = std::function<void(TThreadConnection &connection, const TSettings &settings)>;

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
        m_jobs.push_back({TSettings::Of(source), std::move(job)});
        if (m_idle == 0)
            m_threads.emplace_back([this] { Work(); });
        else
            --m_idle;
        lock.unlock();
        m_wake.notify_one();
    }

    // Interrupting a statement may wait on the network: one thread of its
    // own does it, in the order asked, so that neither the window nor the
    // runs wait for it.
    void Interrupt(std::function<void()> interrupt)
    {
        std::unique_lock lock(m_mutex);
        m_interrupts.push_back(std::move(interrupt));
        if (!m_interrupter.joinable())
            m_interrupter = std::thread([this] { Interrupting(); });
        lock.unlock();
        m_interruptWake.notify_one();
    }

    ~TQueryThreads()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_interruptWake.notify_all();
        // The statements asked to stop end before their threads are waited for.
        if (m_interrupter.joinable())
            m_interrupter.join();
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    struct TQueued
    {
        TSettings settings;
        TJob job;
    };

    void Work()
    {
        TThreadConnection connection;
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            TQueued next = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            next.job(connection, next.settings);
            lock.lock();
            ++m_idle;
        }
    }

    void Interrupting()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_interruptWake.wait(lock, [this] { return m_stop || !m_interrupts.empty(); });
            if (m_interrupts.empty())
                break;
            const std::function<void()> interrupt = std::move(m_interrupts.front());
            m_interrupts.pop_front();
            lock.unlock();
            interrupt();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TQueued> m_jobs;
    std::vector<std::thread> m_threads;
    int m_idle = 0;
    std::condition_variable m_interruptWake;
    std::deque<std::function<void()>> m_interrupts;
    std::thread m_interrupter;
    bool m_stop = false;
    static inline TQueryThreads *s_instance = nullptr;
};

} // namespace

QString RunFailureText(const QString &error, const QString &ownText)
{
    if (error == kConnectionLostText)
        return kConnectionLostText;
    if (IsDatabaseBusyFailure(error))
        return DatabaseBusyText();
    return ownText;
}

QString RunFailureText(const std::exception &error, const QString &ownText)
{
    if (dynamic_cast<const EConnectionLost *>(&error))
        return kConnectionLostText;
    if (const auto *e = dynamic_cast<const EDatabaseError *>(&error))
        return RunFailureText(e->Text(), ownText);
    return ownText;
}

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
    const bool running = bool(m_run->interrupt);
    lock.unlock();
    if (running)
        TQueryThreads::Instance().Interrupt([run = m_run] {
            QMutexLocker lock(&run->mutex);
            while (run->interrupt) {
                run->interrupt();
                // A request that reached the database just before the
                // statement began is lost: again, until the statement ends.
                run->statementEnded.wait(&run->mutex, QDeadlineTimer(100));
            }
        });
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
    TQueryThreads::Instance().Submit(DM.g_conn, [run, sql, params, post](
                                                    TThreadConnection &connection,
                                                    const TSettings &settings) {
        bool delivered = false; // rows went ahead: the run cannot begin again
        for (int attempt = 0; !run->cancelled; ++attempt) {
            try {
                QSqlDatabase &db = connection.Open(settings, attempt > 0);
                {
                    QMutexLocker lock(&run->mutex);
                    if (run->cancelled)
                        break;
                    run->interrupt = SqlDialect::StatementInterrupter(db);
                }
                const auto ended = qScopeGuard([&run] {
                    QMutexLocker lock(&run->mutex);
                    run->interrupt = nullptr;
                    run->statementEnded.wakeAll();
                });
                ReadAll(db, sql, params, run->result, [&run] { return bool(run->cancelled); },
                        [&run, &post, &delivered](qint64 n) {
                            if (!run->firstSent) {
                                // The first screen goes ahead of the rest.
                                QMutexLocker lock(&run->mutex);
                                run->first = std::move(run->result);
                                run->result.Reset(run->first.Fields());
                                run->firstSent = true;
                                lock.unlock();
                                delivered = true;
                                post(evFirst, n);
                                return;
                            }
                            post(evProgress, n);
                        });
                break;
            } catch (const EDatabaseError &e) {
                // The server ended this thread's session since its last run
                // (a restart, the session ended there): once more on a new one.
                const bool lost = connection.Lost(e.Text());
                if (lost && attempt == 0 && !delivered)
                    continue;
                run->error = lost ? kConnectionLostText : e.Text();
                break;
            } catch (const std::exception &e) {
                run->error = QString::fromUtf8(e.what());
                break;
            }
        }
        if (!run->cancelled)
            post(evDone, run->result.RowCount());
        else
            run->result = TResultTable();
    });
}
