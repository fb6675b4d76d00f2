#include "rt/detail/window/withheld_events.h"

#include <QAccessibleEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace rt {

namespace {

std::vector<std::pair<const QObject*, QAccessible::Event>>& withheld() {
    static std::vector<std::pair<const QObject*, QAccessible::Event>> events;
    return events;
}

// The handler that was in place before the first WithheldEvents, if any (a test's).
QAccessible::UpdateHandler& passedTo() {
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

void passOn(QAccessibleEvent* event) {
    const std::pair<const QObject*, QAccessible::Event> kind{event->object(), event->type()};
    if (std::ranges::find(withheld(), kind) != withheld().end()) {
        return;
    }
    if (passedTo() != nullptr) {
        passedTo()(event);
        return;
    }
    // A table's interface has taken in its model's change already, and the desktop's bridge
    // does nothing with it: sent round again, the table would take it in twice.
    if (event->type() == QAccessible::TableModelChanged) {
        return;
    }
    // Round again with no handler in place, Qt hands the event to the desktop's bridge.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&passOn);
}

}  // namespace

WithheldEvents::WithheldEvents(const QObject* object, QAccessible::Event type)
    : previous_(QAccessible::installUpdateHandler(&passOn)) {
    if (withheld().empty()) {
        passedTo() = previous_;
    }
    withheld().emplace_back(object, type);
}

WithheldEvents::~WithheldEvents() {
    withheld().pop_back();
    QAccessible::installUpdateHandler(previous_);
}

}  // namespace rt
