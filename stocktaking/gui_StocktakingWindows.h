#pragma once
// Registers the stocktaking windows with the launchers.
void RegisterStocktakingWindows();
