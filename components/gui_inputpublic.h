#pragma once
// Bill-entry services that touch a window's controls.
#include <QString>

class QLineEdit;

// The operator's store-room code (see fun_inputpublic); when one is found and
// an edit is given, the edit shows the store room's name and becomes read-only.
QString GetOperatorStoreRoom(const QString &operatorCode, QLineEdit *edit);
