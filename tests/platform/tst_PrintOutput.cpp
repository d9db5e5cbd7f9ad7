#include "TestRegistry.h"

#include "PdfText.h"
#include "gui_Print.h"
#include "gui_QtTranslations.h"
#include <QMessageBox>

#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A stock ledger in the shape the ledger window prints: two-level captions.
TReportData Ledger(int rows)
{
    TReportData r;
    r.titles << TReportLine{"货物库存明细帐", 1, paCenter, {}}
             << TReportLine{"仓库：一号库", 3, paLeft, {}};
    r.footers << TReportLine{"制表：张三", 1, paRight, {}};
    for (const char *c : {"日期|月", "日期|日", "单据号", "摘要", "增加|数量", "增加|单价",
                          "增加|金额", "减少|数量", "减少|单价", "减少|金额"})
        r.columns << TReportColumn{QString::fromUtf8(c), paLeft};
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
    r.sums = QStringList{"合计", "", "", "", "SUMQTY", "", "SUMAMT", "", "", ""};
    return r;
}

} // namespace

class tst_PrintOutput : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void longReportKeepsBothCaptionLevelsOnEveryPage()
    {
        const QString pdf = m_dir.filePath("ledger.pdf");
        TPrintDocument doc;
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
            const int band = int(lines.indexOf(QRegularExpression(".*增加.*减少.*")));
            const int leaves = int(lines.indexOf(QRegularExpression(".*数量.*单价.*金额.*数量.*")));
            QVERIFY(band >= 0 && leaves > band && leaves <= band + 2);
            const QRectF over = PdfText::WordBox(pdf, p + 1, "增加", &error);
            const QRectF first = PdfText::WordBox(pdf, p + 1, "数量", &error);
            const QRectF last = PdfText::WordBox(pdf, p + 1, "金额", &error);
            QVERIFY(over.left() > first.left() && over.right() < last.right());
            QVERIFY(over.bottom() < first.top());
            for (const QString &l : lines) {
                const auto m = QRegularExpression("D(\\d{4})").match(l);
                if (m.hasMatch())
                    QCOMPARE(m.captured(1).toInt(), next++);
            }
            QCOMPARE(t.contains("SUMAMT"), p == pages - 1);
        }
        QCOMPARE(next, 120);
    }

    void pdfThatCannotBeWrittenIsAnErrorAndLeavesNoFile()
    {
        TPrintDocument doc = LayoutReport(Ledger(3));
        const QString missing = m_dir.filePath("no/such/folder/a.pdf");
        QVERIFY(!PrintLayer::Output(doc, PrintLayer::TPrintTarget::ToPdf(missing)).isEmpty());
        QVERIFY(!QFile::exists(missing));

        QVERIFY(QDir(m_dir.path()).mkpath("taken.pdf"));
        const QString taken = m_dir.filePath("taken.pdf");
        QVERIFY(!PrintLayer::Output(doc, PrintLayer::TPrintTarget::ToPdf(taken)).isEmpty());
        QVERIFY(QFileInfo(taken).isDir());

        QVERIFY(!PrintLayer::Output(doc, PrintLayer::TPrintTarget::ToPdf("")).isEmpty());
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(".pdf.").size(), 0);
    }

    void pdfReplacesAnOlderFile()
    {
        const QString pdf = m_dir.filePath("again.pdf");
        {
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
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is installed here: the print dialog would pick it");
        QVERIFY(InstallQtTranslations(*QCoreApplication::instance()));
        QVERIFY(QCoreApplication::translate("QPrintDialog", "Print") != u"Print");
        const QString pdf = m_dir.filePath("bykeys.pdf");
        PrintLayer::TPrintTarget target = PrintLayer::TPrintTarget::FromFlag(1);
        target.pdfFile = pdf;
        QString dialogTitle;
        QString note;
        QMetaObject::invokeMethod(
            this,
            [&] {
                QWidget *w = QApplication::activeModalWidget();
                if (!w || w->objectName() != PrintLayer::kPrintDialogName)
                    return;
                dialogTitle = w->windowTitle();
                QMetaObject::invokeMethod(
                    this,
                    [&] {
                        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                        if (!box || box->objectName() != PrintLayer::kPrintedToFileBoxName)
                            return;
                        note = box->text();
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

    void previewShowsEveryPage()
    {
        const TPrintDocument doc = LayoutReport(Ledger(120));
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
