// The worksheet reader: parses one workbook file and writes its cells to
// standard output as frames (WorksheetFrames.h). The program starts it with
// limits on memory and CPU time, so a workbook that crashes the parser or
// takes all memory ends this process only.
//
//   Pellam-sheetreader <file> <max unpacked bytes>
#include "WorksheetFrames.h"
#include "WorksheetParse.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <new>

namespace {

void Put(const QByteArray &frame)
{
    std::fwrite(frame.constData(), 1, size_t(frame.size()), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    static char buffer[64 * 1024];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        bool ok = false;
        const qint64 limit = QByteArray(argv[2]).toLongLong(&ok);
        if (!ok || limit <= 0)
            return 2;
        TWorkbookSink sink;
        sink.cell = [](int row, int column, const QString &text) {
            Put(SheetFrames::Cell(row, column, text));
        };
        sink.uncomputed = [](int row, int column) { Put(SheetFrames::Uncomputed(row, column)); };
        const QString error = ParseWorkbook(path, limit, sink);
        Put(error.isEmpty() ? SheetFrames::Done() : SheetFrames::Refused(error));
    } catch (const std::bad_alloc &) {
        return 3;
    }
    return std::fflush(stdout) == 0 ? 0 : 4;
}
