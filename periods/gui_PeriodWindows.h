#pragma once
// Registers the windows of the period operations with the launchers: the
// carry-over dialog TFrmCarry, the ledger rebuild TfrmAfreshAccount, and the
// safekeeping dialogs (backup, restore, print-scheme export and import).
void RegisterPeriodWindows();
