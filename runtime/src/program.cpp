#include "rt/program.h"

#include "rt/dialogs.h"
#include "rt/paths.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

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
    int status = report(error);
    // Nothing more of the program runs: its windows go and its event loop ends with the status.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
    }
    QCoreApplication::exit(status);
}

}  // namespace rt
