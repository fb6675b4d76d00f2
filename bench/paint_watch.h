#pragma once

#include <QEvent>
#include <QObject>

namespace bench {

// Installed as an event filter on a widget: tells whether it was painted since `painted` was
// last cleared, which is when what a window shows has reached the screen.
class PaintWatch final : public QObject {
  public:
    bool painted = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace bench
