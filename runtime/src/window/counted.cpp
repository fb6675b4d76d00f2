/*
 * Joins a count, formatted by Russian locale rules, with the noun form that agrees with it.
 */
#include "rt/counted.h"

#include <QLocale>

namespace rt {

namespace {

QStringView formAfter(qint64 count, const NounForms& noun) {
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    const quint64 magnitude =
        count < 0 ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count);
    const quint64 lastTwo = magnitude % 100;
    const quint64 last = lastTwo % 10;
    // Tested before the last digit: 21 takes `one` and 3 `few`, but 11 and 112 take `many`.
    if (lastTwo >= 11 && lastTwo <= 14) {
        return noun.many;
    }
    if (last == 1) {
        return noun.one;
    }
    return last >= 2 && last <= 4 ? noun.few : noun.many;
}

}  // namespace

QString counted(qint64 count, const NounForms& noun) {
    QString said = QLocale(QLocale::Russian, QLocale::Russia).toString(count);
    said += u' ';
    said += formAfter(count, noun);
    return said;
}

}  // namespace rt
