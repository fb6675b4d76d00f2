#pragma once

#include "rt/error.h"

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>

namespace rt {

// A program's application: Qt's, but an exception out of Qt's own event handling (painting,
// layout: memory running out there) ends the program with the runtime's report (see
// currentError), as one out of an event handler does.
class Application : public QApplication {
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    bool failing_ = false;
};

// Shows the runtime's report of `error` (a modal box titled with the program's name, the same
// line on stderr) and returns the exit status the program ends with: never 0.
int report(const RuntimeError& error);

// Reports `error` from inside an event handler and ends the program's event loop with it; every
// file still open is abandoned first.
void fail(const RuntimeError& error);

// Creates the window that `makeWindow` makes (its creation event runs in its constructor, before
// it shows, and is on disk once it is done: see runHandler), shows it and runs until the last
// window closes. A runtime error, or any other exception (see currentError), ends it with the
// report; every file still open is abandoned first. A signal that ends the run before the window
// shows takes the files it made and left empty with it (RemovingMadeFilesOnSignal).
[[nodiscard]] int runWindow(const std::function<std::unique_ptr<QWidget>()>& makeWindow);

template <class Window>
[[nodiscard]] int runForm() {
    return runWindow([] { return std::make_unique<Window>(); });
}

// The whole of a program's main(): where a window can be shown, the application with Qt's own
// texts in Russian runs the window that `makeWindow` makes; where none can, one line on stderr
// says why, and the status is 1.
int runProgram(int argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& makeWindow);

template <class Window>
int runProgram(int argc, char** argv) {
    return runProgram(argc, argv, [] { return std::make_unique<Window>(); });
}

}  // namespace rt
