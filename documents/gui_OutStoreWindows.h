#pragma once
// Registers the stock-out entry window with the launchers.
void RegisterOutStoreWindows();
