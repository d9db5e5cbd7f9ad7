#pragma once
// Qt's own dialogs and menus (print and file dialogs, the edit menus of
// text fields) in Chinese: Qt's translations for zh_CN from the folder Qt
// was installed with (Debian package qt6-translations-l10n).
class QCoreApplication;

// Installs them into app; false when they are not installed (the dialogs
// then stay in English).
bool InstallQtTranslations(QCoreApplication &app);
