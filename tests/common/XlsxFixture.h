#pragma once
// Real .xlsx workbooks for the import tests, written with libxlsxwriter.
// A cell is a QString (text), a number (int or double), a QDate or a
// QDateTime (a number with a date format, as a worksheet holds dates) or a
// QByteArray (a formula, which libxlsxwriter writes with 0 as its result);
// an invalid QVariant leaves the cell empty.
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <xlsxwriter.h>

#include <dlfcn.h>

namespace XlsxFixture {

// libxlsxwriter writes its zip through the system minizip, whose function
// names QuaZip (linked into the program) exports too; loaded the ordinary way
// it would call QuaZip's copies and crash. Loaded with RTLD_DEEPBIND it
// binds to its own minizip.
struct TApi
{
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::worksheet_activate) worksheet_activate = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_formula) worksheet_write_formula = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    bool ok = false;
};

inline const TApi &Api()
{
    static const TApi api = [] {
        TApi a;
        void *lib = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!lib)
            lib = dlopen("libxlsxwriter.so", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!lib)
            return a;
#define PELLAM_XLSX_FN(name) a.name = reinterpret_cast<decltype(a.name)>(dlsym(lib, #name))
        PELLAM_XLSX_FN(workbook_new_opt);
        PELLAM_XLSX_FN(workbook_add_format);
        PELLAM_XLSX_FN(format_set_num_format);
        PELLAM_XLSX_FN(workbook_add_worksheet);
        PELLAM_XLSX_FN(worksheet_activate);
        PELLAM_XLSX_FN(worksheet_write_string);
        PELLAM_XLSX_FN(worksheet_write_datetime);
        PELLAM_XLSX_FN(worksheet_write_number);
        PELLAM_XLSX_FN(worksheet_write_formula);
        PELLAM_XLSX_FN(workbook_close);
#undef PELLAM_XLSX_FN
        a.ok = a.workbook_new_opt && a.workbook_add_format && a.format_set_num_format &&
               a.workbook_add_worksheet && a.worksheet_activate && a.worksheet_write_string &&
               a.worksheet_write_datetime && a.worksheet_write_number && a.worksheet_write_formula &&
               a.workbook_close;
        return a;
    }();
    return api;
}

using TRows = QList<QVariantList>;

struct TSheet
{
    QString name;
    TRows rows;
};

// Writes the sheets into path; the sheet at activeSheet is the active one.
// inlineStrings: the strings go inline into the sheet (libxlsxwriter's
// constant-memory mode) instead of into the shared-string table.
inline bool Write(const QString &path, const QList<TSheet> &sheets, int activeSheet = 0,
                  bool inlineStrings = false)
{
    const TApi &x = Api();
    if (!x.ok)
        return false;
    lxw_workbook_options options = {};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = x.workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return false;
    lxw_format *dateFormat = x.workbook_add_format(book);
    x.format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *dateTimeFormat = x.workbook_add_format(book);
    x.format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    int index = 0;
    for (const TSheet &s : sheets) {
        lxw_worksheet *ws = x.workbook_add_worksheet(book, s.name.toUtf8().constData());
        if (index++ == activeSheet)
            x.worksheet_activate(ws);
        for (int r = 0; r < s.rows.size(); ++r) {
            const QVariantList &row = s.rows.at(r);
            for (int c = 0; c < row.size(); ++c) {
                const QVariant &v = row.at(c);
                if (!v.isValid())
                    continue;
                if (v.typeId() == QMetaType::QString) {
                    x.worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                           v.toString().toUtf8().constData(), nullptr);
                } else if (v.typeId() == QMetaType::QByteArray) {
                    x.worksheet_write_formula(ws, lxw_row_t(r), lxw_col_t(c), v.toByteArray().constData(),
                                              nullptr);
                } else if (v.typeId() == QMetaType::QDateTime) {
                    const QDateTime t = v.toDateTime();
                    lxw_datetime dt = {t.date().year(), t.date().month(), t.date().day(),
                                       t.time().hour(), t.time().minute(), double(t.time().second())};
                    x.worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &dt, dateTimeFormat);
                } else if (v.typeId() == QMetaType::QDate) {
                    const QDate d = v.toDate();
                    lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                    x.worksheet_write_datetime(ws, lxw_row_t(r), lxw_col_t(c), &dt, dateFormat);
                } else {
                    x.worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
                }
            }
        }
    }
    return x.workbook_close(book) == LXW_NO_ERROR;
}

inline bool Write(const QString &path, const TRows &rows)
{
    return Write(path, {{QStringLiteral("Sheet1"), rows}});
}

} // namespace XlsxFixture
