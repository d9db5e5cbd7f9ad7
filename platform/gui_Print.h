#pragma once
// The print layer that stands in for the report print server and the bill
// print server: it lays a report or a bill out (gui_PrintLayout) by the print
// schemes kept in the print tables and shows it in a preview, prints it on a
// printer the operator picks, or writes it to a PDF file.
//
// Every operation returns an error text, empty when it succeeded or when the
// operator cancelled a dialog; nothing is shown to the operator by this layer
// apart from the preview and print dialogs themselves and, after the print
// dialog wrote a PDF file, a note of where the file went.
#include "PrintData.h"
#include "gui_PrintLayout.h"

#include <QSqlDatabase>
#include <QString>

class QPrinter;
class QWidget;

namespace PrintLayer {

struct TPrintTarget
{
    enum Kind
    {
        Preview,
        Printer,
        Pdf
    };
    Kind kind = Preview;
    // Pdf: the file written. Printer: the file the print dialog proposes
    // when it prints to a PDF file (empty: the title in the documents folder).
    QString pdfFile;
    QWidget *parent = nullptr;

    // The print flag of the print bridges: 0 previews, 1 prints.
    static TPrintTarget FromFlag(int flag, QWidget *parent = nullptr);
    static TPrintTarget ToPdf(const QString &file);
};

// Object names of the dialogs, for the windows' tests.
inline const QString kPreviewDialogName = QStringLiteral("PrintPreviewDialog");
inline const QString kPrintDialogName = QStringLiteral("PrintDialog");
inline const QString kPrintedToFileBoxName = QStringLiteral("PrintedToFileBox");

// Sets the printer's paper, orientation and a full-page origin for the document.
void PreparePrinter(const TPrintDocument &doc, QPrinter *printer);
// Paints every page on a prepared printer whose painting has not begun.
QString Render(const TPrintDocument &doc, QPrinter *printer);

QString Output(const TPrintDocument &doc, const TPrintTarget &target);

// Lays out by the schemes read through db (a closed or invalid connection:
// the default layouts) and sends the result to the target.
QString BuildReport(const TReportData &report, const QSqlDatabase &db, TPrintDocument *doc);
// A kind without a saved scheme prints by its default scheme for the features.
QString BuildBill(const TBillData &bill, const QSqlDatabase &db, TPrintDocument *doc,
                  const TBillPrintFeatures &features = {});
QString OutputReport(const TReportData &report, const QSqlDatabase &db, const TPrintTarget &target);
QString OutputBill(const TBillData &bill, const QSqlDatabase &db, const TPrintTarget &target,
                   const TBillPrintFeatures &features = {});

} // namespace PrintLayer
