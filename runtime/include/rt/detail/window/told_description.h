#pragma once

#include <QString>

class QWidget;

namespace rt {

// Gives `control` the accessible description `description`, and tells a screen reader the new
// text. Qt 6.4 tells the desktop's accessibility bus of a changed description without the text
// (it sends the control in its place), which Orca 43 cannot speak; so where the bus is there, the
// runtime sends the change with its text instead of Qt's.
void setToldDescription(QWidget* control, const QString& description);

}  // namespace rt
