#pragma once
// Registers the windows of the query menu by class name: the detail queries
// of the bills and of opening stock with their condition dialogs, the
// stocktaking queries, the operation-log query and the period list.
void RegisterQueriesWindows();
