#pragma once
// Other workstations of the multi-process tests: the posting worker of the
// documents tests (tests/documents/posting_worker.cpp lists its modes) started
// on the test's database, and its output read a line at a time.
#include "TestDatabase.h"
#include "dmd_DataModule.h"
#include "test_paths.h"

#include <QProcess>
#include <QStringList>
#include <memory>

namespace WorkerProcesses {

inline std::unique_ptr<QProcess> StartWorker(int worker, int operations,
                                             const QString &mode = QStringLiteral("mix"))
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(PELLAM_BINARY_DIR "/tests/documents/posting_worker"),
             {TestDatabase::KindName(), DM.g_conn.databaseName(), QString::number(worker),
              QString::number(operations), mode});
    return p;
}

// Waits for the worker to end well and returns the lines it printed after
// those already read; a failure as one line.
inline QStringList Finish(QProcess &p)
{
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {QStringLiteral("worker failed with %1").arg(p.exitCode())};
    return QString::fromLatin1(p.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The worker's next output line; empty when it ended without one.
inline QString ReadLine(QProcess &p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(60000))
            return QString();
    return QString::fromLatin1(p.readLine()).trimmed();
}

// Ends the input of a worker whose every operation came by it: empty when it
// then ended with nothing but "done <retries>", else what it printed.
inline QString EndInput(QProcess &p)
{
    p.closeWriteChannel();
    const QStringList out = Finish(p);
    return out.size() == 1 && out.front().startsWith(QStringLiteral("done ")) ? QString()
                                                                               : out.join(u'\n');
}

} // namespace WorkerProcesses
