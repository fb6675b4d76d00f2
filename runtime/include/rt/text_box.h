#pragma once

#include <QLineEdit>
#include <QString>

namespace rt {

// What a window shows of a text the program gives it: the text up to its first NUL character, as
// in a C string. A record never written holds NUL bytes, and shows blank.
QString shownText(const QString& text);

// A text box of a program's window.
class TextBox : public QLineEdit {
    Q_OBJECT

  public:
    using QLineEdit::QLineEdit;

    // The program puts a text into the box: it ends at its first NUL (shownText) and shows from
    // its beginning, the cursor at the start. Hides QLineEdit::setText, which leaves the cursor
    // at the end, so that a long text would show only its end.
    void setText(const QString& text);
};

}  // namespace rt
