#include "CraftedRecordSet.h"
#include "RecordSetFile.h"
#include "TestRegistry.h"
#include "test_paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <limits>

using namespace RecordSetFile;

namespace {

const QString kGolden = QStringLiteral(PELLAM_TEST_DATA_DIR "/recordset/sample-v1.rs");

QByteArray AllBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

// One column of each kind, and the values that are easy to lose on the way:
// the ends of the integer range, doubles that have no short decimal form,
// the sign of zero, the smallest subnormal, Chinese text, quotes, a NUL in
// text and in a blob, the empty text and blob beside NULL.
TRecordSet Sample()
{
    TRecordSet s;
    s.columns = {{"f_Clbm", TColumnKind::Text},   {"F_CLMC", TColumnKind::Text},
                 {"f_jb", TColumnKind::Integer},  {"f_Clsl", TColumnKind::Float},
                 {"c_Detail", TColumnKind::Blob}, {"c_Note", TColumnKind::Other}};
    const double inf = std::numeric_limits<double>::infinity();
    s.rows = {
        {"01", "螺丝钉（M6）'\"\\;", std::numeric_limits<qint64>::max(), 0.1, AllBytes(), "备注"},
        {"", "", std::numeric_limits<qint64>::min(), -0.0, QByteArray(""), QString("")},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {"中文", QString("a") + QChar(0) + "b", qint64(-1), 1e300, QByteArray(1, '\0'), "x"},
        {"0101", "末行", qint64(0), std::numeric_limits<double>::denorm_min(),
         QByteArray("\xff\xfe"), QVariant()},
        {"0102", "\r\n\t", qint64(2147483648LL), -1.0 / 3, QByteArray("b"), QVariant()},
        {"0103", "∞", qint64(7), -inf, QByteArray("z"), QVariant()},
    };
    return s;
}

// Same value, same type, doubles bit for bit; NULLs compare by being NULL.
QString Difference(const QVariant &want, const QVariant &got)
{
    if (want.isNull() || got.isNull())
        return want.isNull() == got.isNull() ? QString() : QStringLiteral("NULL differs");
    if (want.metaType().id() == QMetaType::Double) {
        if (got.metaType().id() != QMetaType::Double ||
            std::bit_cast<quint64>(want.toDouble()) != std::bit_cast<quint64>(got.toDouble()))
            return QStringLiteral("double %1 became %2").arg(want.toDouble()).arg(got.toString());
        return QString();
    }
    if (want.metaType() != got.metaType() || want != got)
        return QStringLiteral("%1 (%2) became %3 (%4)")
            .arg(want.toString(), want.metaType().name(), got.toString(), got.metaType().name());
    return QString();
}

void CompareSets(const TRecordSet &want, const TRecordSet &got)
{
    QCOMPARE(got.columns.size(), want.columns.size());
    for (size_t c = 0; c < want.columns.size(); ++c) {
        QCOMPARE(got.columns[c].name, want.columns[c].name);
        QCOMPARE(got.columns[c].kind, want.columns[c].kind);
    }
    QCOMPARE(got.rows.size(), want.rows.size());
    for (size_t r = 0; r < want.rows.size(); ++r)
        for (size_t c = 0; c < want.columns.size(); ++c) {
            const QString d = Difference(want.rows[r][c], got.rows[r][c]);
            QVERIFY2(
                d.isEmpty(),
                qPrintable(QStringLiteral("row %1, %2: %3").arg(r).arg(want.columns[c].name, d)));
        }
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_RecordSetFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valuesComeBackExactly()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("tbSample");
        const TRecordSet sample = Sample();
        const TFileResult w = Write(file, sample);
        QVERIFY2(w.ok, qPrintable(w.error));
        QCOMPARE(w.rows, qint64(7));

        TRecordSet back;
        const TFileResult r = Read(file, back);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows, qint64(7));
        CompareSets(sample, back);
        // The empty text is no NULL, and a NULL keeps its column's type.
        QVERIFY(!back.rows[1][0].isNull());
        QVERIFY(back.rows[2][0].isNull());
        QCOMPARE(back.rows[2][0].metaType().id(), int(QMetaType::QString));
        QCOMPARE(back.ColumnIndex("f_clmc"), 1);
        QCOMPARE(back.ColumnIndex("nope"), -1);
    }

    void fileOfFormatVersion1StillReads()
    {
        // Backups live for years: the first layout must read, and writing the
        // same rows must give the same bytes, or old archives are lost.
        TRecordSet golden;
        const TFileResult r = Read(kGolden, golden);
        QVERIFY2(r.ok, qPrintable(r.error));
        CompareSets(Sample(), golden);

        QTemporaryDir dir;
        QVERIFY(Write(dir.filePath("again"), Sample()).ok);
        QCOMPARE(ReadFile(dir.filePath("again")), ReadFile(kGolden));
    }

    void badFileIsRefused_data()
    {
        const QByteArray good = ReadFile(kGolden);
        QVERIFY(!good.isEmpty());
        const qsizetype text = good.indexOf(QString("中文").toUtf8());
        QVERIFY(text > 0);
        QByteArray flipped = good;
        flipped[text + 1] = char(flipped[text + 1] ^ 0x01);
        QByteArray newer = good;
        newer[9] = 2; // the version, big-endian, after the 8-byte magic

        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expect");
        QTest::newRow("empty file") << QByteArray("") << "截断";
        QTest::newRow("cut inside the magic") << good.left(5) << "截断";
        QTest::newRow("cut inside the columns") << good.left(20) << "截断";
        QTest::newRow("cut inside a row") << good.left(text + 2) << "截断";
        QTest::newRow("checksum cut short") << good.chopped(1) << "截断";
        QTest::newRow("a byte of a text changed") << flipped << "损坏";
        QTest::newRow("bytes after the end") << good + "x"
                                             << "损坏";
        QTest::newRow("newer version") << newer << "版本为 2";
        QTest::newRow("text file") << QByteArray("f_Clbm,f_jb\r\n01,1\r\n") << "不是记录集文件";
        QTest::newRow("zip archive")
            << QByteArray("PK\x03\x04\x14\x00\x00\x00") << "不是记录集文件";
    }
    void badFileIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expect);
        QTemporaryDir dir;
        const QString file = dir.filePath("tbPrnCell");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();

        TRecordSet set = Sample();
        const TFileResult r = Read(file, set);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(expect), qPrintable(r.error));
        QVERIFY2(r.error.contains("tbPrnCell"), qPrintable(r.error));
        QVERIFY(set.columns.empty() && set.rows.empty());
    }

    // A small file of NULLs takes many times its size in memory: Read stops
    // at its limit instead of taking what the rows would need.
    void readStopsAtItsMemoryLimit()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("tbPrnCell");
        TRecordSet nulls;
        for (int c = 0; c < 100; ++c)
            nulls.columns.push_back({QStringLiteral("c%1").arg(c), TColumnKind::Text});
        nulls.rows.assign(1000, QVariantList(100));
        QVERIFY(Write(file, nulls).ok);
        QVERIFY(QFileInfo(file).size() < 110 * 1000);

        TRecordSet set = Sample();
        const TFileResult refused = Read(file, set, 1024 * 1024);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.error.contains("太大"), qPrintable(refused.error));
        QVERIFY(set.rows.empty());
        QVERIFY(Read(file, set, 8 * 1024 * 1024).ok);
        QCOMPARE(set.rows.size(), size_t(1000));
        QVERIFY(set.rows[999][99].isNull());
    }

    // The length before a text is checked before the text is read: a value
    // or a row past the limits is refused, whatever the file holds. A file of
    // values just within them reads.
    void longValuesAreRefusedUnread_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("a value at the limit") << 1 << kMaxValueBytes << true;
        QTest::newRow("a value past the limit") << 1 << kMaxValueBytes + 1 << false;
        QTest::newRow("a row at the limit") << 2 << kMaxRowBytes / 2 << true;
        QTest::newRow("a row past the limit") << 3 << kMaxRowBytes / 3 + 1 << false;
    }
    void longValuesAreRefusedUnread()
    {
        QFETCH(int, columns);
        QFETCH(qint64, bytes);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString file = dir.filePath("tbPrnCell");
        QVERIFY(CraftedRecordSet::WriteLongTexts(file, columns, bytes));
        TRecordSet set;
        const TFileResult r = Read(file, set);
        QCOMPARE(r.ok, read);
        if (read) {
            QCOMPARE(set.rows.at(0).at(columns - 1).toString().size(), bytes);
            return;
        }
        QVERIFY2(r.error.contains("上限"), qPrintable(r.error));
        QVERIFY(set.rows.empty());

        // The writer makes no file that a reader would refuse.
        TRecordSet too{{{"c0", TColumnKind::Text}, {"c1", TColumnKind::Blob}, {"c2", TColumnKind::Text}}, {}};
        too.rows.push_back({QString(bytes, u'a'), QVariant(), QString()});
        if (columns > 1)
            too.rows.back() = {QString(bytes, u'a'), QByteArray(bytes, 'b'), QString(bytes, u'c')};
        const TFileResult w = Write(dir.filePath("written"), too);
        QVERIFY(!w.ok);
        QVERIFY2(w.error.contains("上限"), qPrintable(w.error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tbPrnCell"});
    }

    // Held to the widths of a table, a reader takes a text up to its
    // column's width in characters (a pair of surrogates is one), a blob up
    // to its width in bytes, and nothing of a column the table lacks; one
    // value wider refuses the file, naming its column.
    void rowsAreHeldToTheirColumnsWidths_data()
    {
        QTest::addColumn<QVariantList>("row"); // code, name, n, extra, pic
        QTest::addColumn<QString>("wide");     // the column refused; empty when the row reads
        const QString six = QStringLiteral("货物名称六个");
        const QVariantList fits{"AB", six, qint64(7), QString(5000, u'x'), QByteArray("xyz")};
        QTest::newRow("every value fits") << fits << "";
        QVariantList row = fits;
        row[1] = QString(6, u'\u00e9') ;
        QTest::newRow("six accented letters") << row << "";
        row[1] = QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600");
        QTest::newRow("six characters beyond 16 bits") << row << "";
        row = fits;
        row[0] = "ABC";
        QTest::newRow("a code a letter too long") << row << "code";
        row = fits;
        row[1] = six + u'的';
        QTest::newRow("seven Chinese characters") << row << "Name"; // as the file spells it
        row = fits;
        row[4] = QByteArray("wxyz");
        QTest::newRow("a blob a byte too long") << row << "pic";
        row = fits;
        row[2] = QString(65, u'9');
        QTest::newRow("a number written too long") << row << "n";
    }
    void rowsAreHeldToTheirColumnsWidths()
    {
        QFETCH(QVariantList, row);
        QFETCH(QString, wide);
        QTemporaryDir dir;
        const QString file = dir.filePath("tbSample");
        TRecordSet set{{{"code", TColumnKind::Text},
                        {"Name", TColumnKind::Text},
                        {"n", TColumnKind::Integer},
                        {"extra", TColumnKind::Text},
                        {"pic", TColumnKind::Blob}},
                       {}};
        set.rows.push_back(row);
        QVERIFY(Write(file, set).ok);
        TRowReader reader;
        QCOMPARE(reader.Open(file), QString());
        reader.LimitWidths({{"code", 2}, {"name", 6}, {"n", 64}, {"pic", 3}});
        QVariantList read;
        const int more = reader.Next(read);
        QCOMPARE(reader.WideColumn(), wide);
        if (!wide.isEmpty()) {
            QCOMPARE(more, -1);
            QVERIFY2(reader.Error().contains(wide) && reader.Error().contains("tbSample"),
                     qPrintable(reader.Error()));
            return;
        }
        QCOMPARE(more, 1);
        QVERIFY(read.at(3).isNull()); // the table has no column "extra"
        read[3] = row.at(3);
        QCOMPARE(read, row);
        QCOMPARE(reader.Next(read), 0);
    }

    // The width is asked before a value is read: a file that claims a value
    // longer than its column is refused as that, whatever follows, where
    // without widths it would be read up to where it ends.
    void widthIsCheckedBeforeTheValueIsRead()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("tbPrnCell");
        QVERIFY(CraftedRecordSet::WriteLongTexts(file, 1, kMaxValueBytes));
        QFile cut(file);
        QVERIFY(cut.resize(4096));
        TRowReader reader;
        QCOMPARE(reader.Open(file), QString());
        QVariantList row;
        QCOMPARE(reader.Next(row), -1);
        QVERIFY2(reader.Error().contains("不完整"), qPrintable(reader.Error()));
        QVERIFY(reader.WideColumn().isEmpty());
        TRowReader held;
        QCOMPARE(held.Open(file), QString());
        held.LimitWidths({{"c0", 20}});
        QCOMPARE(held.Next(row), -1);
        QCOMPARE(held.WideColumn(), QString("c0"));
        QVERIFY2(held.Error().contains("20"), qPrintable(held.Error()));
    }

    // What is written holds the business's data: its owner's only, from the
    // moment the file is made.
    void writtenFilesArePrivate()
    {
        QTemporaryDir dir;
        QVERIFY(Write(dir.filePath("tbSample"), Sample()).ok);
        QCOMPARE(QFileInfo(dir.filePath("tbSample")).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    void missingFileIsRefused()
    {
        TRecordSet set;
        const TFileResult r = Read(QStringLiteral("/nonexistent/tbPrnCell"), set);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("无法打开"), qPrintable(r.error));
    }
};

PELLAM_TEST(tst_RecordSetFormat)
#include "tst_RecordSetFormat.moc"
