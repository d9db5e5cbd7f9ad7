/*
 * Turns report or bill data into a laid-out document and sends it to a preview, a printer or a PDF
 * file. The Build functions read the schemes from the database and fill a TPrintDocument; Output
 * then picks the route by the target's kind. The three routes share PreparePrinter, which must
 * come before painting begins, and Render, which paints millimetre coordinates at the device's
 * resolution. Errors travel back as texts, and the first one ends the work.
 */
#include "gui_Print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

namespace PrintLayer {
namespace {

bool Usable(const QSqlDatabase &db)
{
    return db.isValid() && db.isOpen();
}

QString PdfError(const QString &file, const QString &why)
{
    return QStringLiteral("无法写入PDF文件“%1”：%2").arg(QDir::toNativeSeparators(file), why);
}

QString ToPdf(const TPrintDocument &doc, const QString &file)
{
    if (file.trimmed().isEmpty())
        return QStringLiteral("没有指定PDF文件名");
    const QFileInfo target(file);
    if (!target.absoluteDir().exists())
        return PdfError(file, QStringLiteral("文件夹不存在"));
    if (target.isDir())
        return PdfError(file, QStringLiteral("同名的文件夹已存在"));
    // Written under a temporary name and renamed, so a failure never leaves
    // half a file under the real name.
    QTemporaryFile tmp(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!tmp.open())
        return PdfError(file, tmp.errorString());
    // Closed so that the printer can write to the same name. The object still owns the file, so
    // the early returns below remove it when tmp goes out of scope.
    tmp.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tmp.fileName());
    PreparePrinter(doc, &printer);
    const QString e = Render(doc, &printer);
    if (!e.isEmpty())
        return PdfError(file, e);
    // The temporary file was there before printing, so its existence proves nothing; its size
    // shows whether the printer wrote.
    if (QFileInfo(tmp.fileName()).size() == 0)
        return PdfError(file, QStringLiteral("文件没有写入"));
    // QFile::rename does not overwrite, so the old file has to go first. This waits until the
    // rendering has succeeded, so a failed one leaves the old PDF in place.
    if (target.exists() && !QFile::remove(target.absoluteFilePath()))
        return PdfError(file, QStringLiteral("原有文件不能替换"));
    if (!QFile::rename(tmp.fileName(), target.absoluteFilePath()))
        return PdfError(file, QStringLiteral("文件不能改名"));
    return QString();
}

// The PDF file the print dialog proposes: the document's title in the
// operator's documents folder.
QString DefaultPdfFile(const TPrintDocument &doc)
{
    QString name = doc.title.trimmed();
    // Characters that file names cannot hold on some systems, and white space, become underscores:
    // "A/B: 1" gives "A_B__1". Trimming first keeps outer blanks from turning into underscores.
    name.replace(QRegularExpression(QStringLiteral(R"([/\\:*?"<>|\s])")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("打印");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be unset or not created yet; the home folder then takes its place.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

QString ToPreview(const TPrintDocument &doc, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(doc, &printer);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(kPreviewDialogName);
    dlg.setWindowTitle(QStringLiteral("打印预览"));
    QString error;
    // The dialog asks for painting again whenever its page settings change, so Render can run
    // several times. The last error is kept, even if a later painting succeeds. Capturing locals
    // by reference works because exec blocks until the dialog closes.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter *p) {
        const QString e = Render(doc, p);
        if (!e.isEmpty())
            error = e;
    });
    dlg.exec();
    return error;
}

QString ToPrinter(const TPrintDocument &doc, const TPrintTarget &target)
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(doc, &printer);
    // Without a printer the dialog offers its PDF entry alone: the file name
    // is filled in, so Enter writes the PDF.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(!target.pdfFile.isEmpty() ? target.pdfFile : DefaultPdfFile(doc));
    }
    QPrintDialog dlg(&printer, target.parent);
    dlg.setObjectName(kPrintDialogName);
    dlg.setWindowTitle(QStringLiteral("打印"));
    // Cancelling is no error, so the text is empty, the same as after a success.
    if (dlg.exec() != QDialog::Accepted)
        return QString();
    // A PDF with a file name goes through ToPdf for its temporary file and rename; the rest is
    // painted directly on the dialog's printer.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return Render(doc, &printer);
    // ToPdf prepares a printer of its own from the document, so the file name is what it takes
    // over from the dialog.
    if (const QString e = ToPdf(doc, printer.outputFileName()); !e.isEmpty())
        return e;
    QMessageBox done(QMessageBox::Information, QStringLiteral("打印"),
                     QStringLiteral("已打印到PDF文件：%1").arg(QDir::toNativeSeparators(
                         QFileInfo(printer.outputFileName()).absoluteFilePath())),
                     QMessageBox::Ok, target.parent);
    done.setObjectName(kPrintedToFileBoxName);
    done.exec();
    return QString();
}

} // namespace

TPrintTarget TPrintTarget::FromFlag(int flag, QWidget *parent)
{
    TPrintTarget t;
    // Values other than 1, such as 2 or -1, also give a preview.
    t.kind = flag == 1 ? Printer : Preview;
    t.parent = parent;
    return t;
}

TPrintTarget TPrintTarget::ToPdf(const QString &file)
{
    TPrintTarget t;
    t.kind = Pdf;
    t.pdfFile = file;
    return t;
}

void PreparePrinter(const TPrintDocument &doc, QPrinter *printer)
{
    // Full page puts the origin at the paper's corner instead of the printable area's, so the
    // document's coordinates count from the paper edge.
    printer->setFullPage(true);
    printer->setDocName(doc.title);
    // When the printer refuses the combined layout, size and orientation are set one by one, so
    // that one can still apply if the other is refused.
    if (!printer->setPageLayout(QPageLayout(doc.pageSize, doc.orientation, QMarginsF()))) {
        printer->setPageSize(doc.pageSize);
        printer->setPageOrientation(doc.orientation);
    }
}

QString Render(const TPrintDocument &doc, QPrinter *printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return QStringLiteral("打印机不能开始打印");
    // At 600 dpi k is about 23.62, so 10 mm become about 236 pixels.
    const double k = printer->resolution() / 25.4; // device pixels per millimetre
    auto px = [k](const QRectF &r) {
        return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
    };
    for (int i = 0; i < doc.pages.size(); ++i) {
        // Beginning the painter already opened the first page, so a new one is requested from the
        // second on; otherwise the output would start with a blank sheet.
        if (i > 0 && !printer->newPage()) {
            painter.end();
            return QStringLiteral("打印机不能换页");
        }
        for (const TPrintItem &it : doc.pages.at(i).items) {
            switch (it.kind) {
            case TPrintItem::Text:
                // The rectangle is scaled by k, while the font is used as the item gives it.
                painter.setPen(it.color);
                painter.setFont(it.font);
                painter.drawText(px(it.rect), it.flags, it.text);
                break;
            case TPrintItem::Line:
                // The pen width scales like the coordinates: 0.2 becomes about 4.7 pixels at 600
                // dpi. A width of 0 gives Qt's cosmetic pen, one pixel wide at any resolution.
                painter.setPen(QPen(it.color, it.pen * k));
                painter.drawLine(QLineF(it.line.p1() * k, it.line.p2() * k));
                break;
            case TPrintItem::Frame:
                painter.setPen(QPen(it.color, it.pen * k));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(px(it.rect));
                break;
            }
        }
    }
    // Output may be flushed only at the end, so a failure can first show here, after the pages
    // were painted without complaint.
    if (!painter.end() || printer->printerState() == QPrinter::Error)
        return QStringLiteral("打印没有完成");
    return QString();
}

QString Output(const TPrintDocument &doc, const TPrintTarget &target)
{
    switch (target.kind) {
    case TPrintTarget::Pdf:
        return ToPdf(doc, target.pdfFile);
    case TPrintTarget::Printer:
        return ToPrinter(doc, target);
    case TPrintTarget::Preview:
        break;
    }
    return ToPreview(doc, target.parent);
}

QString BuildReport(const TReportData &report, const QSqlDatabase &db, TPrintDocument *doc)
{
    // Stays empty for a negative formId or an unusable connection; LayoutReport then gets a null
    // scheme. A load error returns before doc is touched.
    std::optional<TReportScheme> scheme;
    if (report.formId >= 0 && Usable(db))
        if (QString e = LoadReportScheme(db, report.formId, &scheme); !e.isEmpty())
            return e;
    *doc = LayoutReport(report, scheme ? &*scheme : nullptr);
    return QString();
}

QString BuildBill(const TBillData &bill, const QSqlDatabase &db, TPrintDocument *doc,
                  const TBillPrintFeatures &features)
{
    TPrintDictionary dict;
    std::optional<TBillScheme> scheme;
    if (Usable(db)) {
        if (QString e = LoadPrintDictionary(db, bill.kindName, &dict); !e.isEmpty())
            return e;
        // The scheme is looked up by the invKind from the dictionary, so the dictionary has to be
        // loaded first. An empty invKind skips the lookup and leaves the scheme null for
        // LayoutBill.
        if (!dict.invKind.isEmpty())
            if (QString e = LoadBillScheme(db, dict.invKind, &scheme); !e.isEmpty())
                return e;
    }
    *doc = LayoutBill(bill, dict, scheme ? &*scheme : nullptr, features);
    return QString();
}

QString OutputReport(const TReportData &report, const QSqlDatabase &db, const TPrintTarget &target)
{
    // The document is built completely before Output runs, so a database error comes back without
    // a dialog having opened or a file having been written.
    TPrintDocument doc;
    if (QString e = BuildReport(report, db, &doc); !e.isEmpty())
        return e;
    return Output(doc, target);
}

QString OutputBill(const TBillData &bill, const QSqlDatabase &db, const TPrintTarget &target,
                   const TBillPrintFeatures &features)
{
    TPrintDocument doc;
    if (QString e = BuildBill(bill, db, &doc, features); !e.isEmpty())
        return e;
    return Output(doc, target);
}

} // namespace PrintLayer
