/*
 * Turns a title grid, a data set or a result grid into one TReportData of columns, rows and, for a
 * result grid, footer sums, and hands it to the print layer. The flag form of each print call
 * resolves the flag to a target and forwards to the target form, which builds the list and ends in
 * Run. AddTitle and AddFooter only collect lines in the object, so they have to be called before
 * the print call that shall carry them. The list builders are static and never touch those lines;
 * Run joins the two.
 */
#include "gui_Laydex.h"

#include "cls_DataSet.h"
#include "dmd_DataModule.h"
#include "fun_Prompt.h"
#include "gui_ResultGrid.h"
#include "gui_TitleGrids.h"

#include <QApplication>
#include <QSqlField>

#include <utility>

const QString TLaydex::kTitleFont = QStringLiteral("1, 0, 宋体, 14, 0, 0, 255");
const QString TLaydex::kSmallFont = QStringLiteral("1, 0, 宋体, 10, 0, 0, 255");

namespace {

// Only the horizontal bits count. Right is tested before centre, and whatever is neither,
// justified text included, becomes left.
int AlignCode(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return paRight;
    if (a & Qt::AlignHCenter)
        return paCenter;
    return paLeft;
}


bool IsNumber(const QVariant &v)
{
    return IsNumericType(v.typeId());
}

// A value as the field's own text, without the display format of its column:
// the lists print what is stored, the footer sums as they are shown.
QString EditText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 prints as 0.3,
    // not 0.30000000000000004. From 1e15 upwards the 'g' format turns to exponents.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

PrintLayer::TPrintTarget TargetOf(int flag)
{
    return PrintLayer::TPrintTarget::FromFlag(flag, QApplication::activeWindow());
}

} // namespace

namespace {

// Some reports write the page marks short ("第<当前页>/<总页数>页"): the same
// marks.
QString PageMarks(QString text)
{
    // The closing bracket is part of the search text, so the longer mark "<当前页号>" does not match
    // and passes through unchanged.
    text.replace(QStringLiteral("<当前页>"), kPageNoMark);
    text.replace(QStringLiteral("<总页数>"), kPageCountMark);
    return text;
}

} // namespace

void TLaydex::AddTitle(const QString &text, int level, int alignment)
{
    m_titles << TReportLine{PageMarks(text), level, alignment, level == 1 ? kTitleFont : kSmallFont};
}

void TLaydex::AddFooter(const QString &text, int level, int alignment)
{
    Q_UNUSED(level)
    m_footers << TReportLine{PageMarks(text), 2, alignment, kSmallFont};
}

std::optional<TReportData> TLaydex::FromTitleGrid(const TTitleStringGrid &grid)
{
    // Texts in the title row alone still make a list: its rows print blank.
    bool any = false;
    // Both loops test any, so the search stops at the first cell that holds a text.
    for (int r = 0; r < grid.RowCount() && !any; ++r)
        for (int c = 0; c < grid.ColCount() && !any; ++c)
            any = !grid.Cells(c, r).isEmpty();
    if (!any)
        return std::nullopt;

    QList<int> shown;
    TReportData report;
    for (int c = 0; c < grid.ColCount(); ++c) {
        const TColumn *column = grid.ColumnAt(c);
        // A negative width hides a column, a width of 0 does not. ColumnAt may give null, and then
        // the width alone decides.
        if (grid.ColWidths(c) < 0 || (column && !column->Visible()))
            continue;
        shown << c;
        TReportColumn col;
        // Without a column object the caption comes from row 0 of the grid and the text stands
        // left.
        col.caption = column ? column->Title()->Caption() : grid.Cells(c, 0);
        col.align = column ? AlignCode(column->Alignment()) : paLeft;
        report.columns << col;
    }
    // The fixed rows are headings and stay out of the list. Blank rows below them are kept, so the
    // print has as many rows as the grid has below its headings.
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
        QStringList texts;
        for (int c : shown)
            texts << grid.Cells(c, r);
        report.rows << texts;
    }
    return report;
}

std::optional<TReportData> TLaydex::FromQuery(const TDataSet &query, const QStringList &captions)
{
    if (!query.Active() || query.IsEmpty())
        return std::nullopt;
    const QSqlRecord &fields = query.Fields();
    TReportData report;
    for (int i = 0; i < fields.count(); ++i) {
        // Numbers stand right, texts left, as a plain list lays them out; the
        // desktop database types no computed column, so the values decide.
        bool numeric = IsNumericType(fields.field(i).metaType().id());
        // A column without a numeric type counts as numeric when it holds at least one value and
        // every value is a number. Null, 3, 5.5 stands right; null, 3, "A" stops at "A" and stands
        // left; a column of nulls alone leaves seen false and stands left too.
        if (!numeric) {
            bool seen = false;
            numeric = true;
            for (const QSqlRecord &row : query.Rows()) {
                const QVariant v = row.value(i);
                if (v.isNull())
                    continue;
                seen = true;
                if (!IsNumber(v)) {
                    numeric = false;
                    break;
                }
            }
            numeric = numeric && seen;
        }
        TReportColumn col;
        // A caption list shorter than the fields would leave columns without a
        // title; the field's name stands in for what is missing.
        col.caption = i < captions.size() ? captions.at(i) : fields.fieldName(i);
        col.align = numeric ? paRight : paLeft;
        report.columns << col;
    }
    for (const QSqlRecord &row : query.Rows()) {
        QStringList texts;
        for (int i = 0; i < fields.count(); ++i)
            texts << EditText(row.value(i));
        report.rows << texts;
    }
    return report;
}

std::optional<TReportData> TLaydex::FromResultGrid(const TResultGrid &grid)
{
    const TResultModel *model = grid.Model();
    if (model->rowCount() == 0)
        return std::nullopt;
    // Captions, row texts and sums all follow this one list, which keeps them in step. If the
    // operator moved logical column 2 to the front, shown starts with 2 and each row starts with
    // Value(r, 2).
    QList<int> shown; // logical columns in display order
    TReportData report;
    for (int p = 0; p < grid.ColumnCount(); ++p) {
        if (!grid.ColumnVisible(p))
            continue;
        const int l = grid.LogicalColumn(p);
        shown << l;
        report.columns << TReportColumn{grid.ColumnTitle(p),
                                        model->IsNumeric(l) ? paRight : paLeft};
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList texts;
        for (int l : shown)
            texts << EditText(model->Value(r, l));
        report.rows << texts;
    }
    // Without a visible footer sums stays empty.
    if (grid.FooterVisible())
        for (int l : shown)
            report.sums << model->FooterText(l);
    return report;
}

bool TLaydex::Run(std::optional<TReportData> report, const PrintLayer::TPrintTarget &target)
{
    // Titles and footers serve this print only, also when nothing is printed.
    const QList<TReportLine> titles = std::exchange(m_titles, {});
    // Both lists are emptied before a message box or the output starts, so a line added meanwhile
    // already belongs to the next print.
    const QList<TReportLine> footers = std::exchange(m_footers, {});
    if (!report) {
        Prompt::Message(QStringLiteral("没有可以打印的信息"), QStringLiteral("提示"),
                        Prompt::Icon::Information);
        return false;
    }
    report->titles = titles;
    report->footers = footers;
    // An empty text means success; any other text is the reason shown to the operator.
    const QString error = PrintLayer::OutputReport(*report, DM.g_conn, target);
    if (!error.isEmpty()) {
        Prompt::Message(QStringLiteral("打印出错：") + error, QStringLiteral("提示"),
                        Prompt::Icon::Warning);
        return false;
    }
    return true;
}

bool TLaydex::PrintTitleGrid(const TTitleStringGrid &grid, int flag, int layout)
{
    Q_UNUSED(layout)
    return PrintTitleGrid(grid, TargetOf(flag));
}

bool TLaydex::PrintTitleGrid(const TTitleStringGrid &grid, const PrintLayer::TPrintTarget &target)
{
    return Run(FromTitleGrid(grid), target);
}

bool TLaydex::PrintQuery(const TDataSet &query, const QStringList &captions, int flag)
{
    return PrintQuery(query, captions, TargetOf(flag));
}

bool TLaydex::PrintQuery(const TDataSet &query, const QStringList &captions,
                         const PrintLayer::TPrintTarget &target)
{
    return Run(FromQuery(query, captions), target);
}

bool TLaydex::PrintDBGridEh(const TResultGrid &grid, int flag)
{
    return PrintDBGridEh(grid, TargetOf(flag));
}

bool TLaydex::PrintDBGridEh(const TResultGrid &grid, const PrintLayer::TPrintTarget &target)
{
    return Run(FromResultGrid(grid), target);
}
