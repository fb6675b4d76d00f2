#pragma once

#include <QString>

#include <functional>

// Message and input boxes, modal and titled with the program's name. Programs call msgBox and
// inputBox; tests put a scripted Dialogs in place of the real boxes.
namespace rt {

// Button and icon codes of msgBox, added together: OK alone, Yes and No with the critical-stop
// icon, or Yes, No and Cancel with the warning icon. Any other style is error 5.
enum MsgBoxStyle : int {
    kOkOnly = 0,
    kYesNoCancel = 3,
    kYesNo = 4,
    kCritical = 16,
    kExclamation = 48,
};

// What msgBox returns: the button pressed.
enum MsgBoxResult : int { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual int messageBox(const QString& text, int style) = 0;
    // The typed text, or an empty text on Cancel. A screen reader reads `description` with the
    // box; the box does not show it.
    virtual QString inputBox(const QString& prompt, const QString& description) = 0;
    // The runtime's report of the error that ends the program.
    virtual void report(const QString& text) = 0;
};

// The boxes in use: the real ones unless a test put others in place.
Dialogs& dialogs();

namespace testing {
// For tests only: the boxes to use from now on; nullptr puts the real ones back.
void setDialogs(Dialogs* dialogs);
}  // namespace testing

int msgBox(const QString& text, int style = kOkOnly);
QString inputBox(const QString& prompt, const QString& description = QString());

// Where going on would lose typing not yet stored: asks "Сохранить изменения?" with Yes, No and
// Cancel (Escape, or closing the box, is Cancel). Yes runs `save`; false on Cancel, where the
// caller leaves everything as it was. While the program is being ended (SIGTERM) it asks nothing
// and answers No.
bool maybeSave(const std::function<void()>& save);

}  // namespace rt
