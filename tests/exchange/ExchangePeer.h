#pragma once
// The branch workstation of the exchange tests as a process of its own
// (exchange_peer), and what the tests around it need.
#include "FreePort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

[[maybe_unused]] int ThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// The branch workstation in a process of its own.
class TPeer
{
public:
    TPeer(const QString &mode, const QString &root, int control, int file, const QString &code,
          int lines, const QStringList &keys = {}, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral(EXCHANGE_PEER),
                       QStringList{"branch", mode, root, QString::number(control), QString::number(file),
                                   code, "127.0.0.1", QString::number(lines)} +
                           keys);
    }
    ~TPeer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool WaitReady()
    {
        while (!out_.contains("READY\n")) {
            if (!process_.waitForReadyRead(30000))
                return false;
            out_ += process_.readAllStandardOutput();
        }
        return true;
    }
    // The exit code once the peer ended; -1 when it did not within ms.
    int Finish(int ms = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (process_.state() != QProcess::NotRunning && timer.elapsed() < ms)
            QTest::qWait(20);
        out_ += process_.readAllStandardOutput();
        if (process_.state() != QProcess::NotRunning)
            return -1;
        return process_.exitCode();
    }
    // Waits, handling events, until the peer logged a line holding text;
    // false after ms.
    bool WaitForLog(const QString &text, int ms = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!Output().contains(text)) {
            if (timer.elapsed() > ms)
                return false;
            QTest::qWait(20);
            out_ += process_.readAllStandardOutput();
        }
        return true;
    }
    QString Output() const { return QString::fromUtf8(out_); }
    QStringList Log() const
    {
        QStringList lines;
        for (const QString &l : Output().split(u'\n'))
            if (l.startsWith(QLatin1String("LOG ")))
                lines << l.mid(4);
        return lines;
    }
    QString Value(const QString &prefix) const
    {
        for (const QString &l : Output().split(u'\n'))
            if (l.startsWith(prefix + u' '))
                return l.mid(prefix.size() + 1);
        return QString();
    }

private:
    QProcess process_;
    QByteArray out_;
};

} // namespace
