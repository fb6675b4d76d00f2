/*
 * Describes line edits to screen readers and keeps the selection changes that come with the focus
 * from being told. Once installTextBoxAccessibility() has run, Qt gets its interface for a line
 * edit from textBoxAccessibleFor(). That TextBoxAccessible keeps no copy of the text: each call
 * reads or changes the QLineEdit itself. What it reads by offset comes from displayText(), while
 * the edits work on text(). FocusSelections watches the events of the whole application and
 * delivers a line edit's focus events itself.
 */
#include "rt/detail/window/text_box_accessible.h"

#include "rt/detail/window/withheld_events.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

#include <utility>

namespace rt {

namespace {

class TextBoxAccessible final : public QAccessibleWidget,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
  public:
    explicit TextBoxAccessible(QLineEdit* box) : QAccessibleWidget(box, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        QString text;
        // The value gives one star for each character when the echo is neither Normal nor NoEcho:
        // "abc" is told as "***". With NoEcho not even the length is given here, and the base
        // class is asked instead.
        if (kind == QAccessible::Value && box().echoMode() != QLineEdit::NoEcho) {
            text = box().echoMode() == QLineEdit::Normal ? box().text()
                                                         : QString(box().text().size(), u'*');
        }
        if (text.isEmpty()) {
            text = QAccessibleWidget::text(kind);
        }
        // The placeholder serves as the description only when the base class has none, so a
        // description set on the box comes first.
        if (text.isEmpty() && kind == QAccessible::Description) {
            text = box().placeholderText();
        }
        return text;
    }

    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        QString typed = text;
        int position = 0;
        // Intermediate is refused as well as Invalid: a value set from outside arrives whole, with
        // no more typing to complete it. validate() takes the string by reference and may change
        // it, so the box is given what the validator left in it.
        if (box().validator() != nullptr &&
            box().validator()->validate(typed, position) != QValidator::Acceptable) {
            return;
        }
        box().setText(typed);
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (box().isReadOnly()) {
            state.readOnly = true;
        } else {
            state.editable = true;
        }
        state.passwordEdit = box().echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }

    // The casts matter: the three bases lie at different places in the object, and a void* can't
    // be adjusted afterwards. Returning plain this would hand the caller the wrong base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The text has one look throughout: one run of attributes, all of it.
    QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    [[nodiscard]] QString text(int startOffset, int endOffset) const override {
        // Without this check an end one before the start would give mid() a length of -1, which
        // means the whole rest of the text. The end is exclusive: 2 and 5 on "abcdef" give "cde".
        if (startOffset > endOffset) {
            return {};
        }
        return box().displayText().mid(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] int characterCount() const override {
        return static_cast<int>(box().displayText().size());
    }

    [[nodiscard]] int cursorPosition() const override { return box().cursorPosition(); }
    void setCursorPosition(int position) override { box().setCursorPosition(position); }

    [[nodiscard]] int selectionCount() const override { return box().hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && box().hasSelectedText()) {
            *startOffset = box().selectionStart();
            *endOffset = *startOffset + box().selectionLength();
        }
    }
    // A line edit holds one selection, so adding one replaces the one there is, and only index 0
    // has a meaning in the methods around.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            box().deselect();
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            box().setSelection(startOffset, endOffset - startOffset);
        }
    }

    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                           int* startOffset, int* endOffset) const override {
        if (hidesItsText(startOffset, endOffset)) {
            return {};
        }
        // The base class finds the word or line by way of this object's own text() and
        // characterCount(). It must get a real offset, so atCursor() comes first.
        return QAccessibleTextInterface::textBeforeOffset(atCursor(offset), boundary, startOffset,
                                                          endOffset);
    }
    [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                          int* startOffset, int* endOffset) const override {
        if (hidesItsText(startOffset, endOffset)) {
            return {};
        }
        return QAccessibleTextInterface::textAfterOffset(atCursor(offset), boundary, startOffset,
                                                         endOffset);
    }
    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                       int* startOffset, int* endOffset) const override {
        if (hidesItsText(startOffset, endOffset)) {
            return {};
        }
        return QAccessibleTextInterface::textAtOffset(atCursor(offset), boundary, startOffset,
                                                      endOffset);
    }

    // Where a character is shown: the box gives the place of its cursor, its scrolling
    // included, and the text is written left to right in one font.
    [[nodiscard]] QRect characterRect(int offset) const override {
        const QString shown = box().displayText();
        // The offset just past the last character is a cursor place but has no character, so it
        // gets an empty rectangle too.
        if (offset < 0 || offset >= shown.size()) {
            return {};
        }
        const QRect cursor = box().inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics metrics(box().font());
        // Starts from the cursor and steps by the difference of two text widths. With the cursor
        // at x 40 after 5 characters that are 35 wide, and 2 characters that are 14 wide before
        // the offset, x is 40 + 14 - 35 = 19.
        const int x = cursor.x() + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(box().cursorPosition()));
        const QRect character(x, cursor.y(), metrics.horizontalAdvance(shown.at(offset)),
                              metrics.height());
        // Callers work in screen coordinates, the box in its own; offsetAtPoint() maps the other
        // way.
        return character.translated(box().mapToGlobal(QPoint(0, 0)));
    }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
        return box().cursorPositionAt(box().mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // Moving the cursor is what scrolls the box. The end goes first and the start last, so
        // that the start is in view even when the piece is wider than the box. The cursor stays at
        // startIndex.
        box().setCursorPosition(endIndex);
        box().setCursorPosition(startIndex);
    }

    void deleteText(int startOffset, int endOffset) override {
        // Offsets 1 and 3 on "abcd" remove two characters and leave "ad". Like the two edits
        // below, this sets the whole text anew, which also drops the selection and the undo
        // history.
        box().setText(box().text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override {
        box().setText(box().text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        box().setText(box().text().replace(startOffset, endOffset - startOffset, text));
    }

  private:
    // The cast holds because the constructor takes nothing but a QLineEdit.
    [[nodiscard]] QLineEdit& box() const { return *static_cast<QLineEdit*>(widget()); }

    // A box that shows stars gives no words or lines of its text.
    bool hidesItsText(int* startOffset, int* endOffset) const {
        if (box().echoMode() == QLineEdit::Normal) {
            return false;
        }
        *startOffset = *endOffset = -1;
        return true;
    }
    // -2 stands for the cursor's place.
    [[nodiscard]] int atCursor(int offset) const {
        return offset == -2 ? cursorPosition() : offset;
    }
};

QAccessibleInterface* textBoxAccessibleFor(const QString& className, QObject* object) {
    auto* box = qobject_cast<QLineEdit*>(object);
    // Qt asks with the name of the object's class and then of its base classes, so a class derived
    // from QLineEdit arrives here as well, once its turn comes to "QLineEdit".
    if (className == QLatin1String("QLineEdit") && box != nullptr) {
        return new TextBoxAccessible(box);
    }
    return nullptr;
}

// Tab selects a text box's text as the box takes the focus, and leaving the box drops the
// selection. Qt tells the first before it tells the focus, the second before the next control's:
// Orca took either for a change in the control it was on, and read the text a second time (or
// "Текст не выделен") besides what it reads with the focus, the text as it is selected then. So
// neither is told apart from the focus.
class FocusSelections final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool focus = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
        // The event sent again below passes through this filter a second time; the test against
        // delivering_ lets it through to the box instead of sending it without end.
        if (!focus || watched == delivering_ || qobject_cast<QLineEdit*>(watched) == nullptr) {
            return false;
        }
        const WithheldEvents selection(watched, QAccessible::TextSelectionChanged);
        // Delivering one box's event may move the focus and bring in another's. The outer box is
        // kept and put back, so delivering_ goes from A to B and back to A.
        QObject* const outer = std::exchange(delivering_, watched);
        QCoreApplication::sendEvent(watched, event);
        delivering_ = outer;
        // The box has had the event by now; true keeps Qt from delivering it again.
        return true;
    }

  private:
    // The box whose focus event is on its way to it, past this filter.
    QObject* delivering_ = nullptr;
};

}  // namespace

// Needs the application object to exist, since the filter is installed on it and owned by it. Both
// Form's constructor and the input box call this; the static makes the later calls do nothing, so
// a focus event meets one filter, not several.
void installTextBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&textBoxAccessibleFor);
        QCoreApplication::instance()->installEventFilter(
            new FocusSelections(QCoreApplication::instance()));
        return true;
    }();
    (void)installed;
}

}  // namespace rt
