#pragma once
// TLaydex: prints or previews a list under a few title and footer lines. The
// archive, query and statistics windows, the opening-stock and kit windows and
// the stock ledger collect their titles and footers here, then hand over their
// grid; the print layer lays the list out and previews, prints or writes a PDF.
//
// Titles and footers belong to the next print only: every print operation
// drops them when it ends, whether it printed, found nothing to print or failed.
#include "PrintData.h"
#include "gui_Print.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TDataSet;
class TResultGrid;
class TTitleStringGrid;

class TLaydex
{
public:
    // font descriptions of the title and footer lines.
    static const QString kTitleFont; // level 1
    static const QString kSmallFont; // other titles, footers

    // level 1 is the report title; 2 and 3 the condition lines. alignment:
    // 0 left, 1 centred, 2 right. Page marks ("<当前页号>", "<总页号>", or
    // "<当前页>", "<总页数>") are filled in on each page.
    void AddTitle(const QString &text, int level, int alignment);
    // The level is accepted for the callers' sake; every footer prints small.
    void AddFooter(const QString &text, int level, int alignment);

    // Print flag: 0 previews, 1 prints. Each returns whether the list went out;
    // every refusal and failure has been shown to the operator by then.

    // The shown columns of the grid with their whole "|" captions, so column
    // groups (the ledger's "增加|数量" under "增加") print as the grid paints
    // them; layout is kept for the callers and changes nothing.
    bool PrintTitleGrid(const TTitleStringGrid &grid, int flag, int layout);
    bool PrintTitleGrid(const TTitleStringGrid &grid, const PrintLayer::TPrintTarget &target);
    // Every record of the data set, column i under caption i (the field name
    // where the list is short).
    bool PrintQuery(const TDataSet &query, const QStringList &captions, int flag);
    bool PrintQuery(const TDataSet &query, const QStringList &captions,
                    const PrintLayer::TPrintTarget &target);
    // The shown columns in their display order, every row in the order shown,
    // and the footer row when the grid shows its footer.
    bool PrintDBGridEh(const TResultGrid &grid, int flag);
    bool PrintDBGridEh(const TResultGrid &grid, const PrintLayer::TPrintTarget &target);

    // The lists the operations hand to the print layer, without titles and
    // footers; nothing when there is nothing to print.
    static std::optional<TReportData> FromTitleGrid(const TTitleStringGrid &grid);
    static std::optional<TReportData> FromQuery(const TDataSet &query, const QStringList &captions);
    static std::optional<TReportData> FromResultGrid(const TResultGrid &grid);

private:
    bool Run(std::optional<TReportData> report, const PrintLayer::TPrintTarget &target);

    QList<TReportLine> m_titles;
    QList<TReportLine> m_footers;
};
