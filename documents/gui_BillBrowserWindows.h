#pragma once
// Registers the bill browsers with the launchers, by class name.
void RegisterBillBrowserWindows();
