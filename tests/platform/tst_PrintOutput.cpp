/*
 * Lays out bills and reports, prints them to PDF, and reads the files back to check text,
 * positions and page counts. Layouts come from LayoutBill, LayoutReport or PrintLayer::BuildReport
 * as a TPrintDocument; PrintLayer::Output sends it to a target and returns an error text, which is
 * empty on success. PdfText then reads the finished file, so the checks see what a reader of the
 * PDF would see. One test works on font tables alone, and two drive modal dialogs through calls
 * queued before Output blocks.
 */
#include "TestRegistry.h"

#include "PdfText.h"
#include "PrintFace.h"
#include "gui_Print.h"
#include "gui_QtTranslations.h"
#include <QMessageBox>

#include <QPrintPreviewWidget>
#include <QRawFont>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A stock ledger in the shape the ledger window prints: two-level captions.
TReportData Ledger(int rows)
{
    // A bar in a caption splits its two levels: "增加|数量", "增加|单价" and "增加|金额" share the band 增加
    // over three columns.
    TReportData r;
    r.titles << TReportLine{"货物库存明细帐", 1, paCenter, {}}
             << TReportLine{"仓库：一号库", 3, paLeft, {}};
    r.footers << TReportLine{"制表：张三", 1, paRight, {}};
    for (const char *c : {"日期|月", "日期|日", "单据号", "摘要", "增加|数量", "增加|单价",
                          "增加|金额", "减少|数量", "减少|单价", "减少|金额"})
        r.columns << TReportColumn{QString::fromUtf8(c), paLeft};
    // The running number gives each row its own mark, from D0000 up, so a test can prove that no
    // row is lost, doubled or out of order. The day is i % 28 + 1, so row 28 starts again at 1.
    for (int i = 0; i < rows; ++i)
        r.rows << QStringList{"01",
                              QString::number(i % 28 + 1),
                              QString("D%1").arg(i, 4, 10, QChar('0')),
                              "购进",
                              "10",
                              "2.50",
                              "25.00",
                              "",
                              "",
                              ""};
    // SUMQTY and SUMAMT stand in for figures because they can't occur in a data row; finding one
    // in a page's text means the sum row was printed there.
    r.sums = QStringList{"合计", "", "", "", "SUMQTY", "", "SUMAMT", "", "", ""};
    return r;
}

} // namespace

class tst_PrintOutput : public QObject
{
    Q_OBJECT
private:
    // Shared by the tests, so each writes under its own file name. The folder is removed with the
    // test object.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Every character of a printed bill copies and searches as the one
    // printed, in the plain and the bold type, serif and sans: none as a
    // radical that shares its glyph (入 is not ⼊, 门 not ⻔).
    void printedTextReadsBackAsPrinted_data()
    {
        QTest::addColumn<QString>("face");
        QTest::newRow("宋体") << "宋体";
        QTest::newRow("黑体") << "黑体";
    }
    void printedTextReadsBackAsPrinted()
    {
        QFETCH(QString, face);
        TBillData bill;
        bill.kindName = "入库单";
        bill.title = "入库单";
        bill.head = QStringList{"RK2003010001", "2003", "01", "15", "李四", "张三", "生产部"};
        // The head is padded to 29 items and the line below to 19, the sizes a bill is handed over
        // with, so that each index the layout may ask for exists.
        while (bill.head.size() < 29)
            bill.head << QString();
        QStringList line{"HW0001", "", "", "", "", "钳子", "把", "2.00", "2.00", "5.00", "10.00"};
        while (line.size() < 19)
            line << QString();
        bill.lines << line;
        TPrintDocument doc = LayoutBill(bill, TPrintDictionary(), nullptr);
        const QStringList words{"入库单", "日期", "部门", "生产部", "钳子", "金额"};
        // The whole bill in the face, its captions and figures in bold, and
        // the words once more in each weight.
        for (TPrintPage &page : doc.pages) {
            // Only the face is swapped; size and weight stay as the layout chose them, so the bold
            // captions are tested in bold.
            for (TPrintItem &it : page.items)
                if (it.kind == TPrintItem::Text)
                    it.font = PrintFont(face, it.font.pointSizeF(), it.font.bold());
            // The two extra items stand at y 250 and y 260, one plain and one bold. They guarantee
            // each word twice on the page, whatever the layout itself prints.
            for (int bold = 0; bold < 2; ++bold) {
                TPrintItem it;
                it.kind = TPrintItem::Text;
                it.rect = QRectF(10, 250 + 10 * bold, 150, 8);
                it.font = PrintFont(face, 10, bold);
                it.text = words.join(u' ');
                page.items << it;
            }
        }
        const QString pdf = m_dir.filePath(face + ".pdf");
        QCOMPARE(PrintLayer::Output(doc, PrintLayer::TPrintTarget::ToPdf(pdf)), QString());
        QString error;
        const QStringList pages = PdfText::Pages(pdf, &error);
        QCOMPARE(error, QString());
        QCOMPARE(pages.size(), 1);
        const QString text = pages.first();
        // Two hits are the least that proves both weights readable: if one weight came out as
        // other characters, a word found only in the added items would be counted once.
        for (const QString &word : words)
            QVERIFY2(text.count(word) >= 2, qPrintable(word + ": " + text));
        // U+2E80 to U+2FDF holds the CJK and Kangxi radicals. They look like the ideographs, so
        // only the code tells them apart.
        for (QChar c : text)
            QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(text));
    }

    // The print copy of a face maps every character of the installed face
    // to the same glyph, but for the radicals whose glyph an ideograph has:
    // those it leaves out. A broken character map is an error, not a face.
    void printFaceKeepsTheGlyphsOfTheInstalledFace()
    {
        // Qt silently takes another family when the one asked for is not installed. The family
        // name is checked first, or the rest would compare the wrong font.
        const QRawFont raw = QRawFont::fromFont(QFont("Noto Serif CJK SC"));
        QCOMPARE(raw.familyName(), QString("Noto Serif CJK SC"));
        PrintFace::TTables tables;
        // Table tags are four characters long, hence the trailing space in "CFF ".
        for (const char *tag : {"CFF ", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "post"})
            tables.insert(tag, raw.fontTable(tag));
        QString error;
        const QByteArray face = PrintFace::Build(tables, "Print Copy", false, &error);
        QCOMPARE(error, QString());
        const QHash<char32_t, quint32> map = PrintFace::CharacterMap(face);
        // An empty or tiny map would send each character down the "left out" path below, so its
        // size is checked before the comparison.
        QVERIFY(map.size() > 40000);
        QString all;
        // Surrogates are skipped so that one UTF-16 unit is one character. That keeps index i of
        // the text in step with index i of the glyph list.
        for (char32_t c = 0x20; c < 0xFFFF; ++c)
            if (!QChar::isSurrogate(c))
                all += QChar(c);
        const QList<quint32> glyphs = raw.glyphIndexesForString(all);
        QSet<quint32> reached;
        // The glyphs the new map can still reach, gathered so that a dropped radical can be shown
        // to have lost only its code and not its shape.
        for (quint32 g : map)
            reached.insert(g);
        int dropped = 0;
        for (int i = 0; i < all.size(); ++i) {
            const char32_t c = all.at(i).unicode();
            // Glyph 0 means that the installed font lacks the character, so there is nothing to
            // keep.
            if (!glyphs.at(i))
                continue;
            if (map.contains(c)) {
                QVERIFY2(map.value(c) == glyphs.at(i), qPrintable(QString::number(c, 16)));
                continue;
            }
            // Left out: a radical, its glyph still there for another character.
            QVERIFY2(c >= 0x2E80 && c <= 0x2FDF, qPrintable(QString::number(c, 16)));
            QVERIFY(reached.contains(glyphs.at(i)));
            ++dropped;
        }
        // Guards against a loop that passes because nothing was dropped at all.
        QVERIFY(dropped > 200);
        QVERIFY(!map.contains(U'\u2F0A')); // ⼊
        QCOMPARE(map.value(U'入'), glyphs.at(all.indexOf(u'入')));

        // Thirty bytes cut the character map off early. Build must then return an empty array and
        // fill in the error.
        tables.insert("cmap", tables.value("cmap").left(30));
        QVERIFY(PrintFace::Build(tables, "Print Copy", false, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    // Prints 120 rows and checks each page for titles, both caption levels, footer and page
    // number. Row numbers are followed across the pages with one counter.
    void longReportKeepsBothCaptionLevelsOnEveryPage()
    {
        const QString pdf = m_dir.filePath("ledger.pdf");
        TPrintDocument doc;
        // An unconnected database is enough here: the report still gets a layout and no error.
        QCOMPARE(PrintLayer::BuildReport(Ledger(120), QSqlDatabase(), &doc), QString());
        QCOMPARE(PrintLayer::Output(doc, PrintLayer::TPrintTarget::ToPdf(pdf)), QString());
        QString error;
        const int pages = PdfText::PageCount(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(pages >= 3);
        QCOMPARE(pages, doc.pages.size());
        const QStringList text = PdfText::Pages(pdf, &error);
        QCOMPARE(text.size(), pages);
        int next = 0;
        for (int p = 0; p < pages; ++p) {
            const QString &t = text.at(p);
            for (const char *s : {"货物库存明细帐", "仓库：一号库", "日期", "增加", "减少", "单价",
                                  "金额", "单据号", "制表：张三"})
                QVERIFY2(t.contains(QString::fromUtf8(s)),
                         qPrintable(QString("page %1: %2").arg(p + 1).arg(s)));
            // pdftotext keeps no narrow space between Chinese and digits.
            QVERIFY(QString(t).remove(' ').contains(QString("第%1页共%2页").arg(p + 1).arg(pages)));
            // The band stands over its three columns, above them.
            const QStringList lines = t.split('\n');
            // A regular expression given to indexOf must match the whole line, hence the ".*" at
            // both ends. The captions may come one or two lines below the band, which allows for
            // one blank line in the extracted text.
            const int band = int(lines.indexOf(QRegularExpression(".*增加.*减少.*")));
            const int leaves = int(lines.indexOf(QRegularExpression(".*数量.*单价.*金额.*数量.*")));
            QVERIFY(band >= 0 && leaves > band && leaves <= band + 2);
            const QRectF over = PdfText::WordBox(pdf, p + 1, "增加", &error);
            const QRectF first = PdfText::WordBox(pdf, p + 1, "数量", &error);
            const QRectF last = PdfText::WordBox(pdf, p + 1, "金额", &error);
            // The band must lie inside the span from the left of 数量 to the right of 金额, as a
            // centred caption does; one set over a single column would fail.
            QVERIFY(over.left() > first.left() && over.right() < last.right());
            QVERIFY(over.bottom() < first.top());
            for (const QString &l : lines) {
                // The counter runs on from page to page: D0000 must come first and D0119 last,
                // which leaves it at 120.
                const auto m = QRegularExpression("D(\\d{4})").match(l);
                if (m.hasMatch())
                    QCOMPARE(m.captured(1).toInt(), next++);
            }
            // The sums belong on the last page and nowhere else.
            QCOMPARE(t.contains("SUMAMT"), p == pages - 1);
        }
        QCOMPARE(next, 120);
    }

    // Tries paths that can't be written and expects an error text each time, with nothing created
    // or replaced on disk.
    void pdfThatCannotBeWrittenIsAnErrorAndLeavesNoFile()
    {
        TPrintDocument doc = LayoutReport(Ledger(3));
        const QString missing = m_dir.filePath("no/such/folder/a.pdf");
        QVERIFY(!PrintLayer::Output(doc, PrintLayer::TPrintTarget::ToPdf(missing)).isEmpty());
        QVERIFY(!QFile::exists(missing));

        // A folder already has the name of the file. Output must fail and leave the folder
        // standing.
        QVERIFY(QDir(m_dir.path()).mkpath("taken.pdf"));
        const QString taken = m_dir.filePath("taken.pdf");
        QVERIFY(!PrintLayer::Output(doc, PrintLayer::TPrintTarget::ToPdf(taken)).isEmpty());
        QVERIFY(QFileInfo(taken).isDir());

        QVERIFY(!PrintLayer::Output(doc, PrintLayer::TPrintTarget::ToPdf("")).isEmpty());
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(".pdf.").size(), 0);
    }

    // Printing over an existing file must replace its content. The three bytes written first are
    // no PDF, so a page count of 1 proves that the new file took their place.
    void pdfReplacesAnOlderFile()
    {
        const QString pdf = m_dir.filePath("again.pdf");
        {
            // The inner block closes the file before Output writes to the same path.
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        QCOMPARE(PrintLayer::Output(LayoutReport(Ledger(2)), PrintLayer::TPrintTarget::ToPdf(pdf)),
                 QString());
        QString error;
        QCOMPARE(PdfText::PageCount(pdf, &error), 1);
    }

    // Without a printer "打印" offers a PDF file in Chinese; Enter writes it
    // and the operator is told where it went.
    void printingWithoutAPrinterWritesAPdfByKeys()
    {
        // The test depends on the machine: with a printer present the dialog would not offer the
        // file.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is installed here: the print dialog would pick it");
        QVERIFY(InstallQtTranslations(*QCoreApplication::instance()));
        // Makes sure the translation is loaded; otherwise the title check below would fail for a
        // reason that has nothing to do with printing.
        QVERIFY(QCoreApplication::translate("QPrintDialog", "Print") != u"Print");
        const QString pdf = m_dir.filePath("bykeys.pdf");
        PrintLayer::TPrintTarget target = PrintLayer::TPrintTarget::FromFlag(1);
        target.pdfFile = pdf;
        QString dialogTitle;
        QString note;
        // Output blocks in the dialog's own event loop, so the answer is queued beforehand and
        // runs once that loop starts. If another window is active, the title stays empty and the
        // comparison below fails.
        QMetaObject::invokeMethod(
            this,
            [&] {
                QWidget *w = QApplication::activeModalWidget();
                if (!w || w->objectName() != PrintLayer::kPrintDialogName)
                    return;
                dialogTitle = w->windowTitle();
                // Queued before Enter is sent, so the call is already waiting when the message box
                // opens and blocks in its turn.
                QMetaObject::invokeMethod(
                    this,
                    [&] {
                        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                        if (!box || box->objectName() != PrintLayer::kPrintedToFileBoxName)
                            return;
                        note = box->text();
                        // Closing the box lets Output return.
                        box->accept();
                    },
                    Qt::QueuedConnection);
                QTest::keyClick(w, Qt::Key_Return);
            },
            Qt::QueuedConnection);
        QCOMPARE(PrintLayer::Output(LayoutReport(Ledger(2)), target), QString());
        QCOMPARE(dialogTitle, QString("打印"));
        QCOMPARE(note, QStringLiteral("已打印到PDF文件：") + QDir::toNativeSeparators(pdf));
        QString error;
        QCOMPARE(PdfText::PageCount(pdf, &error), 1);
    }

    // Opens the preview, reads title and page count from inside its event loop, and closes it.
    void previewShowsEveryPage()
    {
        const TPrintDocument doc = LayoutReport(Ledger(120));
        // Stays -1 if the dialog or its preview widget is not found, which can't equal a page
        // count.
        int shown = -1;
        QString title;
        QMetaObject::invokeMethod(
            this,
            [&] {
                QWidget *w = QApplication::activeModalWidget();
                if (!w || w->objectName() != PrintLayer::kPreviewDialogName)
                    return;
                title = w->windowTitle();
                if (auto *view = w->findChild<QPrintPreviewWidget *>())
                    shown = view->pageCount();
                // Without this the modal preview would stay open and Output would not return.
                w->close();
            },
            Qt::QueuedConnection);
        QCOMPARE(PrintLayer::Output(doc, PrintLayer::TPrintTarget::FromFlag(0)), QString());
        QCOMPARE(title, QString("打印预览"));
        QCOMPARE(shown, doc.pages.size());
    }
};

PELLAM_TEST(tst_PrintOutput)
#include "tst_PrintOutput.moc"
