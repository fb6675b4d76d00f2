/*
 * Cuts text at its first NUL and shows it in a box from its start.
 */
#include "rt/text_box.h"

namespace rt {

QString shownText(const QString& text) {
    qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

void TextBox::setText(const QString& text) {
    QLineEdit::setText(shownText(text));
    setCursorPosition(0);
}

}  // namespace rt
