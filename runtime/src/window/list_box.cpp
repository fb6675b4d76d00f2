#include "rt/list_box.h"

#include <QAccessible>
#include <QTimer>

namespace rt {

void ListBox::focusInEvent(QFocusEvent* event) {
    // Qt makes the first item current here, and tells a screen reader of that item's focus
    // before it tells the list's own: the reader stays on the list, and the item goes unread
    // until the next key moves on from it. So the item's focus is told again once the list has
    // told its own.
    QListWidget::focusInEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (hasFocus() && currentRow() >= 0) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(currentRow());
            QAccessible::updateAccessibility(&focus);
        }
    });
}

}  // namespace rt
