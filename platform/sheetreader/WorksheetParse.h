#pragma once
// Parses one sheet of a workbook file in the calling process: an .xlsx
// file's active sheet, an .xls file's (BIFF, through libfreexl) active sheet.
// Only the worksheet reader process runs it: a damaged .xls file can crash
// libfreexl, and a crafted one can make any parser take all memory, so the
// program reads workbooks through ReadWorksheet (Worksheet.h), which runs
// this in a child process under limits.
//
// Cell texts: a text cell as it stands (rich-text runs joined, phonetic runs
// left out); a number as a spreadsheet shows it (fifteen significant digits,
// then the shortest text: "12", "0.13", 0.1 + 0.2 as "0.3"); a cell
// formatted as a date as "yyyyMMdd", one with a time of day as
// "yyyyMMddHHmm" (a time is cut to its minute, never carried to the next
// day), the form the tables keep dates in; a formula its cached value; a
// truth value "TRUE" or "FALSE"; an error value its text ("#N/A").
// A formula saved without a cached value (as script libraries write them)
// has no text; it is reported through uncomputed.
#include <QString>
#include <functional>

struct TWorkbookSink
{
    std::function<void(int row, int column, const QString &text)> cell; // rows and columns from 1
    std::function<void(int row, int column)> uncomputed;
};

// Returns an empty text on success, otherwise the reason (Chinese, for the
// operator). maxUnpackedBytes bounds the XML unpacked from an .xlsx file.
QString ParseWorkbook(const QString &path, qint64 maxUnpackedBytes, const TWorkbookSink &sink);

// The refusals the reader and its caller share.
QString WorkbookDamagedText(const QString &path);
QString NotWorkbookText(const QString &path);

// The index of the active sheet recorded in the globals of a BIFF workbook
// (the itabCur of its WINDOW1 record) held in a compound file; 0 when the
// file records none or cannot be read. Everything read is bounds-checked.
int XlsActiveSheet(const QByteArray &compoundFile);
