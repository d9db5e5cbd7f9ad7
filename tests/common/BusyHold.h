#pragma once
// Another workstation's hold for the tests of actions that meet it: the
// posting worker (lock: mode) holding whole tables in an open transaction (the
// server: LOCK TABLE ... IN ACCESS EXCLUSIVE MODE, so not even a read gets by;
// the desktop file: its write lock), while this program's lock waits are
// bounded short, so that an action waits its bound in a moment rather than
// kLockWaitMs. And the check of what the action showed.
#include "WorkerProcesses.h"

#include "dmd_DataModule.h"
#include "fun_DatabaseFailure.h"
#include "fun_Prompt.h"
#include "fun_SqlDialect.h"

#include <QStringList>
#include <memory>

namespace BusyHold {

inline constexpr int kShortWaitMs = 300;

class THold
{
public:
    // tables: full names, comma separated (the server's; the desktop file's
    // write lock takes the file whole).
    explicit THold(const QString &tables)
    {
        SqlDialect::SetLockWaitMs(kShortWaitMs);
        if (DM.IsOpen())
            SqlDialect::BoundLockWaits();
        // Longer than any test waits behind it; its input ending lets go.
        m_worker = WorkerProcesses::StartWorker(1, 0, QStringLiteral("lock:%1:120").arg(tables));
        m_held = WorkerProcesses::ReadLine(*m_worker).startsWith(QStringLiteral("pid ")) &&
                 WorkerProcesses::ReadLine(*m_worker) == u"held";
    }
    ~THold()
    {
        Release();
        SqlDialect::SetLockWaitMs(0);
        if (DM.IsOpen())
            SqlDialect::BoundLockWaits();
    }
    bool Held() const { return m_held; }
    // Lets go; true when the worker did so and ended well.
    bool Release()
    {
        if (!m_worker)
            return true;
        m_worker->closeWriteChannel();
        const bool released =
            WorkerProcesses::Finish(*m_worker).contains(QStringLiteral("released"));
        m_worker.reset();
        return released;
    }

private:
    std::unique_ptr<QProcess> m_worker;
    bool m_held = false;
};

// Empty when the last box shown (by Prompt, or a recording prompter's) is the busy notice (its text, "提示", the
// information icon) and no box shown carries the database's or the driver's
// words or an invalid-input text; else what is wrong.
inline QString BusyBoxFault(const QList<Prompt::TShown> &shown = Prompt::Shown())
{
    if (shown.isEmpty())
        return QStringLiteral("no box shown");
    for (const Prompt::TShown &box : shown)
        for (const char *driver : {"ERROR", "55P03", "QPSQL", "QSQLITE", "lock timeout",
                                   "database is locked", "database", "结转日期无效", "数据库信息"})
            if (box.text.contains(QString::fromUtf8(driver)))
                return QStringLiteral("driver text shown: ") + box.text;
    const Prompt::TShown busy = DatabaseBusyNotice();
    const Prompt::TShown &last = shown.last();
    if (last.text != busy.text || last.title != busy.title || last.icon != busy.icon)
    {
        QStringList all;
        for (const Prompt::TShown &box : shown)
            all << box.text;
        return QStringLiteral("last box: %1 / %2 / %3; all: %4")
            .arg(last.text, last.title)
            .arg(int(last.icon))
            .arg(all.join(QStringLiteral(" | ")));
    }
    return QString();
}

} // namespace BusyHold
