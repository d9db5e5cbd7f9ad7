/*
 * Builds on the two-argument lookup, which fills in the name; an empty code leaves the edit
 * untouched.
 */
#include "gui_inputpublic.h"

#include "fun_inputpublic.h"

#include <QLineEdit>

QString GetOperatorStoreRoom(const QString &operatorCode, QLineEdit *edit)
{
    QString name;
    const QString code = GetOperatorStoreRoom(operatorCode, &name);
    if (!code.isEmpty() && edit) {
        edit->setText(name);
        edit->setReadOnly(true);
    }
    return code;
}
