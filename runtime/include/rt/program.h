#pragma once

#include "rt/error.h"
#include "rt/files.h"

#include <QApplication>

namespace rt {

// Shows the runtime's report of `error` (a modal box titled with the program's name, the same
// line on stderr) and returns the exit status the program ends with: never 0.
int report(const RuntimeError& error);

// Reports `error` from inside an event handler and ends the program's event loop with it.
void fail(const RuntimeError& error);

// Creates the program's window (its creation event runs in its constructor, before it shows),
// shows it and runs until the last window closes. A runtime error ends it with the report.
template <class Window>
int runForm() {
    int status = 0;
    try {
        {
            Window window;
            window.show();
            status = QApplication::exec();
        }
        if (status == 0) {
            closeAll();
        }
    } catch (const RuntimeError& error) {
        status = report(error);
    }
    if (status != 0) {
        files().abandonAll();
    }
    return status;
}

// The whole of a program's main().
template <class Window>
int runProgram(int argc, char** argv) {
    QApplication application(argc, argv);
    return runForm<Window>();
}

}  // namespace rt
