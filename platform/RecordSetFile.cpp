#include "RecordSetFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace RecordSetFile {
namespace {

// See docs/recordset-format.md. The magic's high first byte and its CR LF and
// Ctrl-Z catch files mangled by text-mode copies, as PNG's does.
constexpr char kMagic[8] = {'\x89', 'O', 'R', 'S', '\r', '\n', '\x1a', '\n'};
constexpr int kDigestSize = 32; // SHA-256

constexpr quint8 kEndOfRows = 0;
constexpr quint8 kRow = 1;

enum TTag : quint8
{
    kNull = 0,
    kInt = 1,
    kDouble = 2,
    kText = 3,
    kBlob = 4
};

QString NativeName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool IsPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

TColumnKind KindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return TColumnKind::Text;
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TColumnKind::Integer;
    case QMetaType::Float:
    case QMetaType::Double:
        return TColumnKind::Float;
    case QMetaType::QByteArray:
        return TColumnKind::Blob;
    default:
        return TColumnKind::Other;
    }
}

// A NULL of the column's kind, so a caller sees which type the column holds.
QVariant NullOf(TColumnKind kind)
{
    switch (kind) {
    case TColumnKind::Text:
        return QVariant(QMetaType::fromType<QString>());
    case TColumnKind::Integer:
        return QVariant(QMetaType::fromType<qint64>());
    case TColumnKind::Float:
        return QVariant(QMetaType::fromType<double>());
    case TColumnKind::Blob:
        return QVariant(QMetaType::fromType<QByteArray>());
    case TColumnKind::Other:
        break;
    }
    return QVariant();
}

std::vector<TColumn> ColumnsOf(const QSqlRecord &record)
{
    std::vector<TColumn> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.push_back({record.fieldName(i), KindOf(record.field(i).metaType())});
    return columns;
}

int IndexOf(const std::vector<TColumn> &columns, const QString &name)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Writes a private temporary file beside the target and renames it over the
// target when complete, so the file appears under its name only whole; hashes
// every byte on the way for the trailer.
class TWriter
{
public:
    explicit TWriter(const QString &file)
        : m_name(file), m_file(QFileInfo(file).absolutePath() + QStringLiteral("/.") +
                               QFileInfo(file).fileName() + QStringLiteral(".XXXXXX"))
    {
    }

    QString Open()
    {
        // A temporary file is made readable by its owner only.
        if (!m_file.open())
            return QStringLiteral("无法写入记录集文件 %1：%2")
                .arg(NativeName(m_name), m_file.errorString());
        return QString();
    }

    void Header(const std::vector<TColumn> &columns)
    {
        Raw(kMagic, sizeof kMagic);
        U16(kFormatVersion);
        U16(quint16(columns.size()));
        for (const TColumn &c : columns) {
            const QByteArray name = c.name.toUtf8();
            U16(quint16(name.size()));
            Raw(name.constData(), name.size());
            U8(quint8(c.kind));
        }
    }

    void BeginRow()
    {
        U8(kRow);
        m_rowBytes = 0;
    }

    void Value(const QVariant &v)
    {
        if (v.isNull()) {
            U8(kNull);
            return;
        }
        switch (KindOf(v.metaType())) {
        case TColumnKind::Integer:
            if (v.metaType().id() == QMetaType::ULongLong &&
                v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                break; // past qint64: kept exactly as its digits
            U8(kInt);
            U64(quint64(v.toLongLong()));
            return;
        case TColumnKind::Float:
            U8(kDouble);
            U64(std::bit_cast<quint64>(v.toDouble()));
            return;
        case TColumnKind::Blob: {
            const QByteArray bytes = v.toByteArray();
            Measure(bytes.size());
            U8(kBlob);
            U32(quint32(bytes.size()));
            Raw(bytes.constData(), bytes.size());
            return;
        }
        case TColumnKind::Text:
        case TColumnKind::Other:
            break;
        }
        // Text, and every other type as its text (a date as ISO 8601, a
        // server's exact decimal as its digits).
        const QByteArray text = v.toString().toUtf8();
        Measure(text.size());
        U8(kText);
        U32(quint32(text.size()));
        Raw(text.constData(), text.size());
    }

    TFileResult Finish(qint64 rows)
    {
        if (!m_tooLong.isEmpty())
            return TFileResult::Fail(m_tooLong);
        U8(kEndOfRows);
        U64(quint64(rows));
        Flush();
        m_file.write(m_hash.result());
        // On disk before it takes the target's name, so a crash leaves the
        // old file or the whole new one.
        if (!m_failed && (!m_file.flush() || ::fsync(m_file.handle()) != 0))
            m_failed = true;
        if (m_failed || m_file.error() != QFileDevice::NoError)
            return TFileResult::Fail(QStringLiteral("无法写入记录集文件 %1：%2")
                                         .arg(NativeName(m_name), m_file.errorString()));
        if (std::rename(QFile::encodeName(m_file.fileName()).constData(),
                        QFile::encodeName(m_name).constData()) != 0)
            return TFileResult::Fail(QStringLiteral("无法写入记录集文件 %1：%2")
                                         .arg(NativeName(m_name), QString::fromLocal8Bit(
                                                                  std::strerror(errno))));
        m_file.setAutoRemove(false);
        return {true, QString(), rows};
    }

private:
    // A text or blob past a reader's limits makes the file fail as a whole.
    void Measure(qint64 size)
    {
        m_rowBytes += size;
        if (m_tooLong.isEmpty() && (size > kMaxValueBytes || m_rowBytes > kMaxRowBytes))
            m_tooLong = QStringLiteral("无法写入记录集文件 %1：一行的数据超过 %2 字节的上限")
                            .arg(NativeName(m_name))
                            .arg(size > kMaxValueBytes ? kMaxValueBytes : kMaxRowBytes);
    }

    void Raw(const char *data, qsizetype size)
    {
        m_buffer.append(data, size);
        if (m_buffer.size() >= 64 * 1024)
            Flush();
    }
    void U8(quint8 v) { Raw(reinterpret_cast<const char *>(&v), 1); }
    void U16(quint16 v)
    {
        v = qToBigEndian(v);
        Raw(reinterpret_cast<const char *>(&v), 2);
    }
    void U32(quint32 v)
    {
        v = qToBigEndian(v);
        Raw(reinterpret_cast<const char *>(&v), 4);
    }
    void U64(quint64 v)
    {
        v = qToBigEndian(v);
        Raw(reinterpret_cast<const char *>(&v), 8);
    }
    void Flush()
    {
        m_hash.addData(m_buffer);
        if (m_file.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
    }

    QString m_name;
    QTemporaryFile m_file;
    bool m_failed = false;
    qint64 m_rowBytes = 0;
    QString m_tooLong;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QByteArray m_buffer;
};

// Reads a file row by row; nothing of it counts until the trailer is checked.
class TRecordReader
{
public:
    // Reads the header; an error text, empty when the file can be read on.
    QString Open(const QString &file)
    {
        m_name = file;
        m_file.setFileName(file);
        if (!m_file.open(QIODevice::ReadOnly))
            return m_error = QStringLiteral("无法打开记录集文件 %1：%2")
                                 .arg(NativeName(file), m_file.errorString());
        m_left = m_file.size();

        const QByteArray magic = m_file.peek(sizeof kMagic);
        if (magic != QByteArray(kMagic, sizeof kMagic)) {
            if (magic.size() < qsizetype(sizeof kMagic) &&
                QByteArray(kMagic, sizeof kMagic).startsWith(magic))
                return m_error = Truncated();
            return m_error = QStringLiteral("%1 不是记录集文件").arg(NativeName(file));
        }
        char skip[sizeof kMagic];
        Raw(skip, sizeof skip);

        quint16 version = 0, count = 0;
        if (!U16(version))
            return m_error;
        if (version > kFormatVersion)
            return m_error = QStringLiteral(
                                 "记录集文件 %1 的格式版本为 %2，本程序只能读取 %3 及以前的版本")
                                 .arg(NativeName(file))
                                 .arg(version)
                                 .arg(kFormatVersion);
        if (version == 0)
            return m_error = Damaged();
        if (!U16(count))
            return m_error;
        for (int i = 0; i < count; ++i) {
            quint16 size = 0;
            quint8 kind = 0;
            QByteArray name;
            if (!U16(size) || !Bytes(size, name) || !U8(kind))
                return m_error;
            if (kind > quint8(TColumnKind::Blob))
                return m_error = Damaged();
            m_columns.push_back({QString::fromUtf8(name), TColumnKind(kind)});
        }
        return QString();
    }

    const std::vector<TColumn> &Columns() const { return m_columns; }
    QString Error() const { return m_error; }

    // 1: row holds the next row; 0: no more rows and the file checked out
    // whole; -1: the file is bad, see Error().
    int Next(QVariantList &row)
    {
        quint8 marker = 0;
        if (!U8(marker))
            return -1;
        if (marker == kEndOfRows)
            return CheckTrailer() ? 0 : -1;
        if (marker != kRow) {
            m_error = Damaged();
            return -1;
        }
        row.clear();
        m_rowBytes = 0;
        m_decoded += kRowCost + qint64(m_columns.size()) * qint64(sizeof(QVariant));
        for (size_t i = 0; i < m_columns.size(); ++i) {
            QVariant v;
            if (!ReadValue(m_columns[i], m_widths.empty() ? kAnyWidth : m_widths[i], v))
                return -1;
            row << v;
        }
        ++m_rows;
        return 1;
    }

    // Reads every row, keeping none: whether the whole file is sound. The
    // number of rows on success.
    bool Verify(qint64 &rows)
    {
        QVariantList row;
        int more;
        while ((more = Next(row)) == 1) {
        }
        rows = m_rows;
        return more == 0;
    }

    // About what the rows read so far take in memory as QVariantLists.
    qint64 DecodedBytes() const { return m_decoded; }

    // See TRowReader::LimitWidths.
    void LimitWidths(const TColumnWidths &widths)
    {
        m_widths.clear();
        for (const TColumn &c : m_columns)
            m_widths.push_back(widths.value(c.name.toLower(), kNotKept));
    }
    QString WideColumn() const { return m_wideColumn; }

private:
    QString Truncated() const
    {
        return QStringLiteral("记录集文件 %1 不完整（文件被截断）").arg(NativeName(m_name));
    }
    QString Damaged() const { return QStringLiteral("记录集文件 %1 已损坏").arg(NativeName(m_name)); }

    bool Raw(char *data, qint64 size)
    {
        if (size > m_left || m_file.read(data, size) != size) {
            m_error = Truncated();
            return false;
        }
        m_left -= size;
        m_hash.addData(QByteArrayView(data, size));
        return true;
    }
    bool Bytes(qint64 size, QByteArray &out)
    {
        // The length is checked against the file before anything is allocated.
        if (size > m_left) {
            m_error = Truncated();
            return false;
        }
        out.resize(size);
        return Raw(out.data(), size);
    }
    bool U8(quint8 &v) { return Raw(reinterpret_cast<char *>(&v), 1); }
    bool U16(quint16 &v)
    {
        if (!Raw(reinterpret_cast<char *>(&v), 2))
            return false;
        v = qFromBigEndian(v);
        return true;
    }
    bool U32(quint32 &v)
    {
        if (!Raw(reinterpret_cast<char *>(&v), 4))
            return false;
        v = qFromBigEndian(v);
        return true;
    }
    bool U64(quint64 &v)
    {
        if (!Raw(reinterpret_cast<char *>(&v), 8))
            return false;
        v = qFromBigEndian(v);
        return true;
    }

    // Reads past size bytes, hashing them, a chunk at a time.
    bool Skip(qint64 size)
    {
        char chunk[16 * 1024];
        while (size > 0) {
            const qint64 n = std::min<qint64>(size, qint64(sizeof chunk));
            if (!Raw(chunk, n))
                return false;
            size -= n;
        }
        return true;
    }

    // The characters of a text as the databases count them: a pair of
    // surrogates is one.
    static qint64 Characters(const QString &text)
    {
        qint64 n = text.size();
        for (const QChar c : text)
            if (c.isLowSurrogate())
                --n;
        return n;
    }

    bool TooWide(const TColumn &column, int width)
    {
        m_wideColumn = column.name;
        m_error = QStringLiteral("记录集文件 %1 中列 %2 的值长于该列的 %3 个字符，已拒绝读取")
                      .arg(NativeName(m_name), column.name)
                      .arg(width);
        return false;
    }

    // width: the column's, kAnyWidth without limits, kNotKept to read its
    // texts and blobs past.
    bool ReadValue(const TColumn &column, int width, QVariant &v)
    {
        quint8 tag = 0;
        if (!U8(tag))
            return false;
        switch (tag) {
        case kNull:
            v = NullOf(column.kind);
            return true;
        case kInt: {
            quint64 bits = 0;
            if (!U64(bits))
                return false;
            v = qint64(bits);
            return true;
        }
        case kDouble: {
            quint64 bits = 0;
            if (!U64(bits))
                return false;
            v = std::bit_cast<double>(bits);
            return true;
        }
        case kText:
        case kBlob: {
            quint32 size = 0;
            QByteArray bytes;
            if (!U32(size))
                return false;
            // Checked before anything is allocated: a small, highly
            // compressed archive can hold a file that claims a gigabyte.
            // A character takes at most four bytes of UTF-8.
            const bool limited = width != kAnyWidth && width != kNotKept;
            if (limited && qint64(size) > qint64(width) * (tag == kBlob ? 1 : 4))
                return TooWide(column, width);
            m_rowBytes += size;
            if (size > kMaxValueBytes || m_rowBytes > kMaxRowBytes) {
                m_error = QStringLiteral("记录集文件 %1 中一行的数据超过 %2 字节的上限")
                              .arg(NativeName(m_name))
                              .arg(size > kMaxValueBytes ? kMaxValueBytes : kMaxRowBytes);
                return false;
            }
            if (width == kNotKept) {
                v = NullOf(column.kind);
                return Skip(size);
            }
            if (!Bytes(size, bytes))
                return false;
            m_decoded += kDataCost + qint64(size) * (tag == kBlob ? 1 : 2);
            // Never a null QString or QByteArray: the drivers would bind those
            // as NULL, and an empty text is not a NULL.
            if (tag == kBlob) {
                v = bytes.isNull() ? QByteArray("") : bytes;
                return true;
            }
            const QString text = size == 0 ? QStringLiteral("") : QString::fromUtf8(bytes);
            if (limited && Characters(text) > width)
                return TooWide(column, width);
            v = text;
            return true;
        }
        default:
            m_error = Damaged();
            return false;
        }
    }

    bool CheckTrailer()
    {
        quint64 rows = 0;
        if (!U64(rows))
            return false;
        const QByteArray expected = m_hash.result();
        const QByteArray stored = m_file.read(kDigestSize);
        if (stored.size() < kDigestSize) {
            m_error = Truncated();
            return false;
        }
        if (stored != expected || rows != quint64(m_rows) || !m_file.atEnd()) {
            m_error = Damaged();
            return false;
        }
        return true;
    }

    QString m_name;
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    // The heap blocks of a row's list and of a text or blob, beyond their items.
    static constexpr qint64 kRowCost = 64;
    static constexpr qint64 kDataCost = 32;

    qint64 m_left = 0;
    qint64 m_rows = 0;
    qint64 m_rowBytes = 0;
    qint64 m_decoded = 0;
    std::vector<TColumn> m_columns;
    // The width of each column; empty when the rows are not held to widths.
    static constexpr int kAnyWidth = -1;
    static constexpr int kNotKept = -2;
    std::vector<int> m_widths;
    QString m_wideColumn;
    QString m_error;
};

// The unit of work of one load. A savepoint nests inside a transaction that
// the caller has open. Outside one, the desktop database opens a transaction
// for the savepoint by itself and commits it on release; the server refuses
// the savepoint, and the load begins a transaction of its own instead. A
// caller's transaction that has already failed refuses both, and so the load.
class TLoadUnit
{
public:
    explicit TLoadUnit(QSqlDatabase db) : m_db(db) {}
    ~TLoadUnit()
    {
        if (m_open)
            Undo();
    }
    TLoadUnit(const TLoadUnit &) = delete;
    TLoadUnit &operator=(const TLoadUnit &) = delete;

    QString Begin()
    {
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("SAVEPOINT rs_load"))) {
            m_open = true;
            return QString();
        }
        const QString refused = q.lastError().text();
        if (!m_db.transaction())
            return refused;
        m_own = m_open = true;
        return QString();
    }

    QString Commit()
    {
        QString error;
        if (m_own) {
            if (!m_db.commit())
                error = m_db.lastError().text();
        } else {
            QSqlQuery q(m_db);
            if (!q.exec(QStringLiteral("RELEASE SAVEPOINT rs_load")))
                error = q.lastError().text();
        }
        if (error.isEmpty())
            m_open = false;
        return error;
    }

private:
    void Undo()
    {
        m_open = false;
        if (m_own) {
            m_db.rollback();
            return;
        }
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT rs_load"));
        q.exec(QStringLiteral("RELEASE SAVEPOINT rs_load"));
    }

    QSqlDatabase m_db;
    bool m_open = false;
    bool m_own = false;
};

// The value a NULL of the file takes in a column of the target table.
QVariant NullReplacement(const QSqlField &field, TNullRule nulls)
{
    if (nulls == TNullRule::Keep)
        return QVariant();
    switch (KindOf(field.metaType())) {
    case TColumnKind::Text:
        return QStringLiteral("");
    case TColumnKind::Integer:
        return qint64(0);
    case TColumnKind::Float:
        return 0.0;
    default:
        return QVariant();
    }
}

} // namespace

struct TRowReader::TState
{
    TRecordReader reader;
};

TRowReader::TRowReader() : m_state(std::make_unique<TState>()) {}
TRowReader::~TRowReader() = default;

QString TRowReader::Open(const QString &file)
{
    return m_state->reader.Open(file);
}

const std::vector<TColumn> &TRowReader::Columns() const
{
    return m_state->reader.Columns();
}

int TRowReader::ColumnIndex(const QString &name) const
{
    return IndexOf(Columns(), name);
}

int TRowReader::Next(QVariantList &row)
{
    return m_state->reader.Next(row);
}

QString TRowReader::Error() const
{
    return m_state->reader.Error();
}

void TRowReader::LimitWidths(const TColumnWidths &widths)
{
    m_state->reader.LimitWidths(widths);
}

QString TRowReader::WideColumn() const
{
    return m_state->reader.WideColumn();
}

int TRecordSet::ColumnIndex(const QString &name) const
{
    return IndexOf(columns, name);
}

TFileResult SaveTable(QSqlDatabase db, const QString &table, const QString &file)
{
    if (!IsPlainIdentifier(table))
        return TFileResult::Fail(QStringLiteral("表名无效：%1").arg(table));
    return SaveQuery(db, QStringLiteral("SELECT * FROM ") + table, {}, file);
}

TFileResult SaveQuery(QSqlDatabase db, const QString &sql, const QVariantList &params,
                      const QString &file)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The server's exact decimals come as their digits; doubles stay doubles.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = false;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (const QVariant &p : params)
            q.addBindValue(p);
        ok = q.exec();
    }
    if (!ok)
        return TFileResult::Fail(q.lastError().text());
    if (!q.isSelect())
        return TFileResult::Fail(QStringLiteral("只能保存查询语句的结果"));

    const std::vector<TColumn> columns = ColumnsOf(q.record());
    TWriter w(file);
    if (const QString e = w.Open(); !e.isEmpty())
        return TFileResult::Fail(e);
    w.Header(columns);
    qint64 rows = 0;
    while (q.next()) {
        w.BeginRow();
        for (size_t i = 0; i < columns.size(); ++i)
            w.Value(q.value(int(i)));
        ++rows;
    }
    if (q.lastError().type() != QSqlError::NoError)
        return TFileResult::Fail(q.lastError().text()); // the half-written file is discarded
    return w.Finish(rows);
}

TFileResult Write(const QString &file, const TRecordSet &set)
{
    for (const QVariantList &row : set.rows)
        if (row.size() != qsizetype(set.columns.size()))
            return TFileResult::Fail(QStringLiteral("记录集的行与列数不符"));
    TWriter w(file);
    if (const QString e = w.Open(); !e.isEmpty())
        return TFileResult::Fail(e);
    w.Header(set.columns);
    for (const QVariantList &row : set.rows) {
        w.BeginRow();
        for (const QVariant &v : row)
            w.Value(v);
    }
    return w.Finish(qint64(set.rows.size()));
}

TFileResult Read(const QString &file, TRecordSet &set, qint64 maxBytes)
{
    set = TRecordSet();
    TRecordReader reader;
    if (const QString e = reader.Open(file); !e.isEmpty())
        return TFileResult::Fail(e);
    TRecordSet loaded;
    loaded.columns = reader.Columns();
    QVariantList row;
    int more;
    while ((more = reader.Next(row)) == 1) {
        if (reader.DecodedBytes() > maxBytes)
            return TFileResult::Fail(
                QStringLiteral("记录集文件 %1 太大：读入内存将超过 %2 字节，已拒绝读取")
                    .arg(NativeName(file))
                    .arg(maxBytes));
        loaded.rows.push_back(row);
    }
    if (more < 0)
        return TFileResult::Fail(reader.Error());
    set = std::move(loaded);
    return {true, QString(), qint64(set.rows.size())};
}

TFileResult ReplaceTable(QSqlDatabase db, const QString &table, const QString &file,
                         TNullRule nulls)
{
    if (!IsPlainIdentifier(table))
        return TFileResult::Fail(QStringLiteral("表名无效：%1").arg(table));
    // A first pass over the whole file: a damaged one is found before any
    // statement runs, and a file without rows leaves the table alone.
    qint64 fileRows = 0;
    {
        TRecordReader check;
        if (const QString e = check.Open(file); !e.isEmpty())
            return TFileResult::Fail(e);
        if (!check.Verify(fileRows))
            return TFileResult::Fail(check.Error());
    }
    TRecordReader reader;
    if (const QString e = reader.Open(file); !e.isEmpty())
        return TFileResult::Fail(e);
    // The server folds unquoted names to lower case, and its driver looks
    // the name up as given.
    QSqlRecord target = db.record(table);
    if (target.isEmpty())
        target = db.record(table.toLower());
    if (target.isEmpty())
        return TFileResult::Fail(QStringLiteral("表 %1 不存在").arg(table));

    // Columns by name: position i of the insert takes file column from[i].
    std::vector<int> from;
    std::vector<QVariant> nullAs;
    QStringList names;
    for (int i = 0; i < target.count(); ++i) {
        const int k = IndexOf(reader.Columns(), target.fieldName(i));
        if (k < 0)
            continue;
        from.push_back(k);
        nullAs.push_back(NullReplacement(target.field(i), nulls));
        names << target.fieldName(i);
    }
    if (from.empty())
        return TFileResult::Fail(
            QStringLiteral("记录集文件 %1 与表 %2 没有相同的列").arg(NativeName(file), table));
    auto refused = [&](const QSqlQuery &q) {
        return TFileResult::Fail(QStringLiteral("无法把记录集文件 %1 装入表 %2：%3")
                                     .arg(NativeName(file), table, q.lastError().text()));
    };

    if (fileRows == 0)
        return {true, QString(), 0};

    // The statement outlives the unit: on the server a prepared statement can
    // only be freed once a failed transaction has been rolled back.
    QSqlQuery insert(db);
    TLoadUnit unit(db);
    if (const QString e = unit.Begin(); !e.isEmpty())
        return TFileResult::Fail(e);
    QSqlQuery del(db);
    if (!del.exec(QStringLiteral("DELETE FROM ") + table))
        return refused(del);
    const QString marks = QStringLiteral("?,").repeated(qsizetype(from.size())).chopped(1);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks)))
        return refused(insert);
    qint64 rows = 0;
    QVariantList row;
    int more;
    while ((more = reader.Next(row)) == 1) {
        for (size_t c = 0; c < from.size(); ++c) {
            QVariant v = row.at(from[c]);
            if (v.isNull() && nullAs[c].isValid())
                v = nullAs[c];
            insert.bindValue(int(c), v);
        }
        if (!insert.exec())
            return refused(insert);
        ++rows;
    }
    // Only a file changed since the first pass gets here bad; the unit undoes the rows.
    if (more < 0)
        return TFileResult::Fail(reader.Error());
    if (const QString e = unit.Commit(); !e.isEmpty())
        return TFileResult::Fail(e);
    return {true, QString(), rows};
}

} // namespace RecordSetFile
