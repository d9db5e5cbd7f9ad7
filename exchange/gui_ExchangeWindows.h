#pragma once
// Registers the exchange window with the launchers.
void RegisterExchangeWindows();
