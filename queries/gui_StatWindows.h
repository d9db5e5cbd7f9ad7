#pragma once
// Registers the windows of the statistics and warning reports by class name:
// each report's criteria dialog and result window, and the stock ledger's.
void RegisterStatWindows();
