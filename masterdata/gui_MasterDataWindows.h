#pragma once
// Registers the master-data windows with the launchers, by class name, and
// the launchers that open them.
void RegisterMasterDataWindows();
