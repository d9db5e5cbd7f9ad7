#pragma once
// The query windows over the periods, each as a description: the detail
// queries of the four bill kinds and of opening stock, and the three
// stocktaking queries.
#include "cls_QueryDescription.h"

const TQueryDescription &InStoreQuery();
const TQueryDescription &OutStoreQuery();
const TQueryDescription &MoveStoreQuery();
const TQueryDescription &ProfitAndLossQuery();
const TQueryDescription &InitStockQuery();
const TQueryDescription &StocktakingDownloadQuery();
const TQueryDescription &StocktakingProfitAndLossQuery();
const TQueryDescription &StocktakingSheetQuery();

// Every description above, in that order.
QList<const TQueryDescription *> AllPeriodQueries();
