/*
 * Pads or cuts text to a fixed width and strips blanks from both its ends.
 */
#include "rt/fixed_string.h"

namespace rt {

// The width counts UTF-16 units. A surrogate pair becomes a single '?', as does a lone surrogate,
// so "ab" and one emoji at width 5 give "ab?" and two spaces.
QString fitToWidth(QStringView text, qsizetype width) {
    QString fitted;
    fitted.reserve(width);
    for (qsizetype i = 0; i < text.size() && fitted.size() < width; ++i) {
        QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            fitted.append(QLatin1Char('?'));
        } else if (unit.isSurrogate()) {
            fitted.append(QLatin1Char('?'));
        } else {
            fitted.append(unit);
        }
    }
    fitted.resize(width, QLatin1Char(' '));
    return fitted;
}

// Strips only U+0020, so tabs stay; text of blanks alone gives an empty string.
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
