#pragma once
// Record-set files that the program's writer would never make: a row of
// texts of any length, written to disk piece by piece so that the test holds
// none of it in memory. The layout is that of docs/recordset-format.md.
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace CraftedRecordSet {

class THashedFile
{
public:
    explicit THashedFile(const QString &path) : file_(path) {}
    bool Open() { return file_.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    void Raw(const QByteArray &bytes)
    {
        hash_.addData(bytes);
        ok_ = ok_ && file_.write(bytes) == bytes.size();
    }
    template <class T> void Number(T value)
    {
        value = qToBigEndian(value);
        Raw(QByteArray(reinterpret_cast<const char *>(&value), sizeof value));
    }
    bool Finish()
    {
        ok_ = ok_ && file_.write(hash_.result()) == 32;
        file_.close();
        return ok_;
    }

private:
    QFile file_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    bool ok_ = true;
};

// One row of `columns` text columns c0, c1, ..., each value `bytes` letters.
inline bool WriteLongTexts(const QString &path, int columns, qint64 bytes)
{
    THashedFile f(path);
    if (!f.Open())
        return false;
    f.Raw(QByteArray("\x89ORS\r\n\x1a\n", 8));
    f.Number<quint16>(1);
    f.Number<quint16>(quint16(columns));
    for (int c = 0; c < columns; ++c) {
        const QByteArray name = "c" + QByteArray::number(c);
        f.Number<quint16>(quint16(name.size()));
        f.Raw(name);
        f.Number<quint8>(1); // text
    }
    f.Number<quint8>(1); // a row
    const QByteArray piece(1024 * 1024, 'a');
    for (int c = 0; c < columns; ++c) {
        f.Number<quint8>(3); // text
        f.Number<quint32>(quint32(bytes));
        for (qint64 left = bytes; left > 0; left -= piece.size())
            f.Raw(piece.left(qsizetype(std::min<qint64>(left, piece.size()))));
    }
    f.Number<quint8>(0); // no more rows
    f.Number<quint64>(1);
    return f.Finish();
}

} // namespace CraftedRecordSet
