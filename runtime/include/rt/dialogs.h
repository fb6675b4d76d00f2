#pragma once

#include <QString>

// Message and input boxes, modal and titled with the program's name. Programs call msgBox and
// inputBox; tests put a scripted Dialogs in place of the real boxes.
namespace rt {

// Button and icon codes of msgBox, added together: OK alone, or Yes and No with the critical-stop
// icon. Any other style is error 5.
enum MsgBoxStyle : int {
    kOkOnly = 0,
    kYesNo = 4,
    kCritical = 16,
};

// What msgBox returns: the button pressed.
enum MsgBoxResult : int { kOk = 1, kYes = 6, kNo = 7 };

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual int messageBox(const QString& text, int style) = 0;
    // The typed text, or an empty text on Cancel.
    virtual QString inputBox(const QString& prompt) = 0;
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
QString inputBox(const QString& prompt);

}  // namespace rt
