#include "rt/program.h"

#include "rt/detail/files/syscalls.h"
#include "rt/detail/statements/file_table.h"
#include "rt/detail/window/current_error.h"
#include "rt/detail/window/display.h"
#include "rt/detail/window/termination.h"
#include "rt/detail/window/translations.h"
#include "rt/dialogs.h"
#include "rt/paths.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace rt {

int report(const RuntimeError& error) {
    QString line = error.message();
    std::fprintf(stderr, "%s: %s\n", programName().toLocal8Bit().constData(),
                 line.toLocal8Bit().constData());
    std::fflush(stderr);
    dialogs().report(line);
    return error.number() > 0 && error.number() < 256 ? error.number() : 1;
}

void fail(const RuntimeError& error) {
    // No file waits for the report to be read: another program may have them meanwhile.
    files().abandonAll();
    int status = report(error);
    // Nothing more of the program runs: its windows go and its event loop ends with the status.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
    }
    QCoreApplication::exit(status);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Reported once this event is done with: Qt may be in the middle of a paint or a layout,
        // which may fail again meanwhile.
        if (!std::exchange(failing_, true)) {
            QMetaObject::invokeMethod(
                this,
                [this, error = currentError()] {
                    fail(error);
                    failing_ = false;
                },
                Qt::QueuedConnection);
        }
        return true;
    }
}

int runWindow(const std::function<std::unique_ptr<QWidget>()>& makeWindow) {
    int status = 0;
    try {
        {
            std::unique_ptr<QWidget> window;
            {
                const RemovingMadeFilesOnSignal cutShort;
                // The window's load is an event too (see runHandler).
                files().beginEvent();
                window = makeWindow();
                files().endEvent();
                sys::handlerReturned();
                window->show();
            }
            // Only now: a start-up cut short would go on with empty answers.
            const ClosingOnTerminate closing;
            status = QApplication::exec();
        }
        if (status == 0) {
            files().closeAll();
        }
    } catch (...) {
        RuntimeError error = currentError();
        files().abandonAll();
        status = report(error);
    }
    if (status != 0) {
        files().abandonAll();
    }
    return status;
}

int runProgram(int argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& makeWindow) {
    // Qt itself would abort with a hint to reinstall.
    if (!displayAvailable(argc, argv)) {
        return 1;
    }
    Application application(argc, argv);
    installQtTranslations(qtTranslationsFolder());
    return runWindow(makeWindow);
}

}  // namespace rt
