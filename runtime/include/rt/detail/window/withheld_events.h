#pragma once

#include <QAccessible>

class QObject;

namespace rt {

// While it lives, Qt's accessibility events of one type for one object do not reach the screen
// reader: they belong to another event that tells it already, or the runtime tells them itself.
// Every other event passes on as before.
class WithheldEvents {
  public:
    WithheldEvents(const QObject* object, QAccessible::Event type);
    ~WithheldEvents();
    WithheldEvents(const WithheldEvents&) = delete;
    WithheldEvents& operator=(const WithheldEvents&) = delete;

  private:
    QAccessible::UpdateHandler previous_;
};

}  // namespace rt
