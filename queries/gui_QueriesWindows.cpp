#include "gui_QueriesWindows.h"

#include "frm_carryoversearch.h"
#include "frm_logsearch.h"
#include "fun_QueryDescriptions.h"
#include "gui_Launcher.h"
#include "gui_QueryConditionDialog.h"
#include "gui_QueryResultWindow.h"

void RegisterQueriesWindows()
{
    RegisterWindow(QStringLiteral("Tfrmlogsearch"),
                   [](const TWindowArgs &) { return new Tfrmlogsearch; });
    RegisterWindow(QStringLiteral("Tfrmcarryoversearch"),
                   [](const TWindowArgs &) { return new Tfrmcarryoversearch; });
    // Each query over the periods is its description: a condition dialog
    // starting at the launcher's date, and a new result window per run.
    for (const TQueryDescription *query : AllPeriodQueries()) {
        RegisterWindow(query->conditionClass, [query](const TWindowArgs &args) {
            auto *dialog = new TQueryConditionDialog(*query);
            dialog->SetDates(args.date, args.date);
            return dialog;
        });
        RegisterWindow(query->windowClass, [query](const TWindowArgs &args) {
            return new TQueryResultWindow(*query, args);
        });
    }
}
