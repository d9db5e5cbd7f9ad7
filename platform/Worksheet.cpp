/*
 * Holds a sheet as sparse rows and fills it from a child process that sends cells as binary frames
 * on its standard output. ReadWorksheet starts the reader under resource limits, then alternates
 * between draining the pipe and TakeFrames, which decodes the complete frames straight into the
 * caller's sheet. TReceived carries the outcome and the text total from one batch to the next, and
 * its first final state ends the loop. Cells therefore arrive before the result is known, which is
 * why an error clears the sheet again.
 */
#include "Worksheet.h"

#include "WorksheetFrames.h"
#include "WorksheetParse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>

// ---------------------------------------------------------------- the sheet

QString TWorksheet::Cell(int row, int column) const
{
    if (row < 1 || row > int(m_rows.size()))
        return QString();
    const TRow &r = m_rows[size_t(row - 1)];
    // The binary search relies on the column order that SetCell keeps. With columns 2 and 5
    // stored, asking for 3 lands on 5, which does not match, so the text is empty.
    const auto it = std::lower_bound(r.begin(), r.end(), column,
                                     [](const auto &cell, int c) { return cell.first < c; });
    return it != r.end() && it->first == column ? it->second : QString();
}

void TWorksheet::SetCell(int row, int column, const QString &text)
{
    // An empty text is dropped: it adds no row to RowCount and leaves a text already stored in
    // that cell as it was.
    if (row < 1 || column < 1 || text.isEmpty())
        return;
    // Setting row 5 of an empty sheet makes RowCount 5, with rows 1 to 4 present but empty. The
    // reference below is taken after the resize, which may move the rows.
    if (row > int(m_rows.size()))
        m_rows.resize(size_t(row));
    TRow &r = m_rows[size_t(row - 1)];
    // Cells come in column order; anything else is sorted in.
    if (r.empty() || r.back().first < column) {
        r.emplace_back(column, text);
        return;
    }
    const auto it = std::lower_bound(r.begin(), r.end(), column,
                                     [](const auto &cell, int c) { return cell.first < c; });
    // A cell sent twice keeps the later text, so a column occurs once per row.
    if (it != r.end() && it->first == column)
        it->second = text;
    else
        r.emplace(it, column, text);
}

// ------------------------------------------------------------- the reader

QString WorksheetReaderProgram()
{
    // The reader beside the application wins over the one at the built-in path. applicationDirPath
    // needs an application object, hence the test.
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/Pellam-sheetreader");
    candidates << QStringLiteral(PELLAM_SHEET_READER_BUILT);
    for (const QString &c : std::as_const(candidates)) {
        const QFileInfo info(c);
        // Folders usually carry the execute bit too, so isFile is needed to rule them out.
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QString();
}

namespace {

constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

quint32 U32(const char *at) { return qFromLittleEndian<quint32>(at); }

// What came back through the pipe so far.
struct TReceived
{
    bool done = false;
    bool broken = false;  // a frame the reader never writes
    bool tooLarge = false;
    QString refusal;
    // UTF-8 bytes of the cell texts accepted so far, held against maxTextBytes.
    qint64 textBytes = 0;
};

// Takes the complete frames at the front of buffer into sheet; what is left
// is the start of a frame still coming.
void TakeFrames(QByteArray &buffer, TWorksheet &sheet, const TWorksheetLimits &limits, TReceived &got)
{
    qsizetype at = 0;
    const char *data = buffer.constData();
    while (!got.done && !got.broken && !got.tooLarge && !got.refusal.size() && at < buffer.size()) {
        const char kind = data[at];
        const qsizetype left = buffer.size() - at;
        if (kind == 'D') {
            got.done = true;
            at += 1;
        } else if (kind == 'C' || kind == 'U') {
            // A U frame is its kind byte and two 4-byte numbers, 9 bytes; a C frame adds the text
            // length at offset 9.
            const qsizetype fixed = kind == 'C' ? SheetFrames::kHeader : 9;
            if (left < fixed)
                break;
            const quint32 row = U32(data + at + 1);
            const quint32 column = U32(data + at + 5);
            // Checked while still unsigned, before the conversion to int, and before SetCell,
            // which would allocate rows up to the number given.
            if (row < 1 || row > quint32(kMaxRow) || column < 1 || column > quint32(kMaxColumn)) {
                got.broken = true;
                break;
            }
            if (kind == 'U') {
                sheet.SetUncomputed(int(row), int(column));
                at += fixed;
                continue;
            }
            const quint32 count = U32(data + at + 9);
            // Tested before the text has arrived, so an oversized length is not buffered first.
            // With 100 bytes taken and a limit of 150, a text of 50 passes and one of 51 stops the
            // reading.
            if (got.textBytes + qint64(count) > limits.maxTextBytes) {
                got.tooLarge = true;
                break;
            }
            // Nothing of the frame has been consumed yet, so the next call parses its header again
            // with more bytes behind it.
            if (left < fixed + qsizetype(count))
                break;
            got.textBytes += count;
            sheet.SetCell(int(row), int(column), QString::fromUtf8(data + at + fixed, count));
            at += fixed + count;
        } else if (kind == 'E') {
            if (left < 5)
                break;
            const quint32 count = U32(data + at + 1);
            if (count > 64 * 1024) {
                got.broken = true;
                break;
            }
            if (left < 5 + qsizetype(count))
                break;
            got.refusal = QString::fromUtf8(data + at + 5, count);
            at += 5 + count;
        } else {
            got.broken = true;
        }
    }
    // Cut once after the loop: data points into the buffer and must stay valid while frames are
    // read.
    buffer.remove(0, at);
}

// Runs in the reader process between fork and exec: only plain system calls.
void LimitReader(const TWorksheetLimits &limits)
{
    // Limits set here survive the exec. With the default 768 MiB of data, the address space gets 2
    // x 768 + 1024 = 2560 MiB. The CPU limit signals at the soft value and kills 5 seconds later.
    // A file size of 0 stops writes to regular files but not to the pipe.
    auto set = [](int resource, rlim_t soft, rlim_t hard) {
        const rlimit l{soft, hard};
        setrlimit(resource, &l);
    };
    const rlim_t memory = rlim_t(limits.memoryBytes);
    set(RLIMIT_DATA, memory, memory);
    // The address space also holds the mapped libraries; it backs the data
    // limit on systems that count less in it.
    set(RLIMIT_AS, memory * 2 + (rlim_t(1) << 30), memory * 2 + (rlim_t(1) << 30));
    set(RLIMIT_CPU, rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 5);
    set(RLIMIT_CORE, 0, 0);
    set(RLIMIT_FSIZE, 0, 0);
}

} // namespace

QString ReadWorksheet(const QString &path, TWorksheet &sheet, const TWorksheetLimits &limits,
                      const TWorksheetProgress &progress)
{
    sheet.Clear();
    const QString name = QFileInfo(path).fileName();
    {
        // Opened just to give an unreadable file its own message; the handle is closed before the
        // reader starts.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("无法打开文件：%1").arg(name);
    }
    const QString program = WorksheetReaderProgram();
    if (program.isEmpty())
        return QStringLiteral("找不到Excel文件读取程序Pellam-sheetreader，无法读取：%1").arg(name);

    QProcess reader;
    reader.setProgram(program);
    reader.setArguments({QFileInfo(path).absoluteFilePath(), QString::number(limits.maxUnpackedBytes)});
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.setChildProcessModifier([limits] { LimitReader(limits); });
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted(30000))
        return QStringLiteral("无法启动Excel文件读取程序，无法读取：%1").arg(name);

    QElapsedTimer clock;
    clock.start();
    qint64 told = 0;
    TReceived got;
    QByteArray buffer;
    bool cancelled = false;
    bool late = false;
    for (;;) {
        // Sampled before the read: if the reader exits in between, one more round still collects
        // its last bytes.
        const bool running = reader.state() != QProcess::NotRunning;
        // The wait also lets QProcess notice output and exit without an event loop, and its 100 ms
        // cap keeps the time and cancel checks going.
        if (running && reader.bytesAvailable() == 0)
            reader.waitForReadyRead(100);
        buffer.append(reader.readAll());
        TakeFrames(buffer, sheet, limits, got);
        if (got.done || got.broken || got.tooLarge || !got.refusal.isEmpty() || !running)
            break;
        // Catches a reader that is blocked and so uses no CPU time.
        if (clock.elapsed() > qint64(limits.wallSeconds) * 1000) {
            late = true;
            break;
        }
        if (progress && clock.elapsed() - told >= 100) {
            told = clock.elapsed();
            if (!progress(sheet.RowCount())) {
                cancelled = true;
                break;
            }
        }
    }
    // After its last frame the reader only exits; anything else ends it here.
    if (got.done || !got.refusal.isEmpty())
        reader.waitForFinished(5000);
    // A reader that sent its last frame but did not exit in 5 seconds is killed too, and then
    // counts as not clean.
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished(5000);
    }
    const bool clean = reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0;

    // The order matters: cancelling and an oversized text both end in a kill, which makes clean
    // false, so they are tested before the damaged case. A refusal is passed on just when the
    // reader also exited with 0.
    QString error;
    if (cancelled)
        error = QStringLiteral("已取消读取Excel文件：%1").arg(name);
    else if (got.tooLarge)
        error = QStringLiteral("Excel文件的内容超过%1字节的上限，拒绝读取：%2").arg(limits.maxTextBytes).arg(name);
    else if (late || got.broken || !clean || (!got.done && got.refusal.isEmpty()))
        error = WorkbookDamagedText(path);
    else
        error = got.refusal;
    if (!error.isEmpty())
        sheet.Clear();
    return error;
}
