/*
 * Writes text as a space-padded CP1251 field of fixed width, and strips spaces from both ends of
 * text.
 */
#include "rt/fixed_string.h"

#include "rt/detail/statements/codepage_tables.h"

#include <algorithm>

namespace rt {

void fitToWidth(QStringView text, char* out, qsizetype width) {
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size() && length < width; ++i) {
        QChar unit = text[i];
        // A surrogate pair takes one byte of the field: "a", an emoji and "b" in width 5 become
        // "a?b" and two spaces.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        }
        // A lone surrogate and the pair's high half encode as '?' like any unmappable character.
        out[length++] = cp1251::encodeChar(unit.unicode());
    }
    // A negative width writes nothing, since both ends of the fill are then `out`.
    std::fill(out + length, out + std::max<qsizetype>(width, 0), ' ');
}

QString trim(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' ')) {
        ++begin;
    }
    while (end > begin && text[end - 1] == QLatin1Char(' ')) {
        --end;
    }
    return text.sliced(begin, end - begin).toString();
}

}  // namespace rt
