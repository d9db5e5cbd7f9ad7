/*
 * Lookups in a description's conditions, where the first match in list order wins, and the status
 * text's code, taken from its position in kStatusItems.
 */
#include "cls_QueryDescription.h"

const TQueryCondition *TQueryDescription::Condition(const QString &key) const
{
    for (const TQueryCondition &c : conditions)
        if (c.key == key)
            return &c;
    return nullptr;
}

const TQueryCondition *TQueryDescription::StoreCondition() const
{
    for (const TQueryCondition &c : conditions)
        if (c.match == TMatch::Store)
            return &c;
    return nullptr;
}

QString StatusCode(const QString &statusText)
{
    // "作废" stands at index 1 and gives "1"; a typed text that matches no item gives an empty code.
    const qsizetype i = kStatusItems.indexOf(statusText);
    return i < 0 ? QString() : QString::number(i);
}
