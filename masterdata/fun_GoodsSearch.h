#pragma once
// The statement of the goods search: the materials of a period whose checked
// columns contain the typed texts.
#include <QList>
#include <QString>
#include <QVariant>

struct TGoodsCondition
{
    QString column; // a column of _clda: f_clmc, f_clbm, f_clhh, f_cltm, f_clcd, f_ggxh
    bool checked = false;
    QString text;
};

// A condition for each checked entry whose trimmed text is not empty, joined
// with AND; the typed texts are bound as parameters and match themselves
// ("%" and "_" included), without regard to letter case. False, and nothing
// set, when no condition remains. Throws EInvalidPeriod for a bad period.
bool BuildGoodsSearch(const QString &period, const QList<TGoodsCondition> &conditions,
                      QString &sql, QVariantList &params);
