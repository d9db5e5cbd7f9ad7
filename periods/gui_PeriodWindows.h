#pragma once
// Registers the windows of the period operations with the launchers: the
// carry-over dialog TFrmCarry and the ledger rebuild TfrmAfreshAccount.
void RegisterPeriodWindows();
