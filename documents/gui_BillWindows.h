#pragma once
// Registers the bill windows with the launchers by class name.
void RegisterBillWindows();
