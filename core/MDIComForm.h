#pragma once
// Launchers of the exchange window, as the head office or as a branch. One
// exchange window exists at a time; an open one keeps the side and caption it
// was created with.
#include <QString>

void OpenComHead(const QString &rightCode);
void OpenComBranch(const QString &rightCode);

void RegisterComFormLaunchers();
