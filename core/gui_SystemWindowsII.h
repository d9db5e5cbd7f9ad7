#pragma once
// Registers the windows of the system menu's tools by class name: clearing
// old periods, reconnection, About and the bill-print designer.
void RegisterSystemWindowsII();
