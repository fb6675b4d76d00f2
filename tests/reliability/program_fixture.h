#pragma once

#include "rt/files.h"
#include "rt/program.h"
#include "rt/test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// What the in-process tests share: a program run as its main() runs it, and clicks.
namespace reliability {

// Runs a program as its main() does and, once its window shows, does `action` in it; then the
// program ends as if its window were closed, unless a failure ended it already. Its exit status:
// 0, or the error number of the runtime's report.
template <class Window>
int runAndDo(const std::function<void(Window&)>& action) {
    QTimer act;
    act.setSingleShot(true);
    QObject::connect(&act, &QTimer::timeout, [&action] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<Window*>(widget); window != nullptr) {
                if (action) {
                    action(*window);
                }
                // A failure hid the window and ended the event loop with its number.
                if (window->isVisible()) {
                    QCoreApplication::exit(0);
                }
                return;
            }
        }
    });
    act.start(0);
    return rt::runForm<Window>();
}

// A program whose work is all in its start-up.
template <class Window>
int runStartUp() {
    return runAndDo<Window>({});
}

// Clicks the button of a button array, as a person would.
void clickButton(QWidget* window, const char* array, int index);

}  // namespace reliability
