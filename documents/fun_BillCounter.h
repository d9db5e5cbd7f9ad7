#pragma once
// What a per-workstation bill counter (ReadBillCounter) holds: the number to
// propose for the next new bill of its kind. Whatever numbers new bills from
// it, an entry window or the stocktaking conversion's automatic profit/loss
// bills, proposes from it and leaves it past the last number it used, so
// that one never proposes a number the other has just taken.
#include <QString>

// billNo, or the first number after it that no live bill of the table
// ("_clsy" or "clsy") holds. A number not ending in a digit, which has no
// next one, is given back as it is.
QString FreeBillNo(const QString &tableSuffix, const QString &billNo);

// The number to propose from the counter of counterKind: FreeBillNo of the
// counter's number.
QString CounterBillNo(int counterKind, const QString &tableSuffix);

// After new bills up to lastUsed were saved: the counter holds the number
// after it, which is returned; empty, the counter unchanged, when lastUsed
// does not end in a digit.
QString AdvanceBillCounter(int counterKind, const QString &lastUsed);
