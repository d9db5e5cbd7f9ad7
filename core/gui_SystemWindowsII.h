#pragma once
// Registers the windows of the system menu's tools by class name: clearing
// old periods, reconnection, About, the operation-log query and the period
// list, and the bill-print designer.
void RegisterSystemWindowsII();
