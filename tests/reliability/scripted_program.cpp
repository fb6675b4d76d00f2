// A program's window in a process of its own, with a script on standard input in place of the
// person at its boxes and buttons: the tests start it where a person would click and type.
//
//   scripted_program PROGRAM FOLDER
//
// It runs PROGRAM's window as the program's main() does, with FOLDER (a relative one from the
// current directory, which the system names by its bytes) as its program directory.
// Each box prints one line on standard output, "input PROMPT", "message TEXT" or "report TEXT",
// and takes its answer from the next line of standard input: the text typed into an input box,
// 6 (Yes) or 7 (No) for a question, anything for OK; a report takes none. Once the window shows
// it prints "shown" and then obeys each further line: "click NAME" presses a button, "click NAME
// INDEX" a button of a button array, "close" closes the window, as does the end of the input. It
// ends as the program ends: 0, or the error number of the runtime's report.
//
// PROGRAM may also be "painting-out-of-memory": a window that runs out of memory each time it is
// painted, as Qt's own painting or layout can, outside every event handler; it takes no script.
#include "helpedit/form1.h"
#include "recordbook/form1.h"
#include "rosteradd/form1.h"
#include "rostermake/form1.h"
#include "spacesqueeze/form1.h"

#include "rt/detail/files/host_lookup.h"
#include "rt/detail/files/host_name.h"
#include "rt/dialogs.h"
#include "rt/paths.h"
#include "rt/program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>

namespace {

std::string nextLine() {
    std::string line;
    std::getline(std::cin, line);
    return line;
}

void say(const char* kind, const QString& text) {
    std::printf("%s %s\n", kind, text.toUtf8().constData());
    std::fflush(stdout);
}

class ScriptedBoxes final : public rt::Dialogs {
  public:
    int messageBox(const QString& text, int style) override {
        say("message", text);
        std::string answer = nextLine();
        if (style == rt::kOkOnly) {
            return rt::kOk;
        }
        return answer == "6" ? rt::kYes : rt::kNo;
    }
    QString inputBox(const QString& prompt, const QString& /*description*/) override {
        say("input", prompt);
        return QString::fromStdString(nextLine());
    }
    void report(const QString& text) override { say("report", text); }
};

// Does what the script says to the window on show until it closes or the program fails.
void obey(QWidget& window) {
    say("shown", QString());
    while (window.isVisible()) {
        std::string line = nextLine();
        QStringList words = QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
        if (!std::cin || words.value(0) == QStringLiteral("close")) {
            window.close();
            return;
        }
        if (words.value(0) != QStringLiteral("click") || words.size() < 2) {
            std::fprintf(stderr, "scripted_program: cannot do \"%s\"\n", line.c_str());
            std::exit(2);
        }
        QAbstractButton* button = nullptr;
        if (words.size() == 3) {
            auto* array = window.findChild<QButtonGroup*>(words[1]);
            button = array != nullptr ? array->button(words[2].toInt()) : nullptr;
        } else {
            button = window.findChild<QPushButton*>(words[1]);
        }
        if (button == nullptr) {
            std::fprintf(stderr, "scripted_program: no button \"%s\"\n", line.c_str());
            std::exit(2);
        }
        button->click();
    }
}

class PaintingOutOfMemory final : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override { throw std::bad_alloc(); }
};

template <class Window>
std::unique_ptr<QWidget> make() {
    return std::make_unique<Window>();
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rt::Application application(argc, argv);
    const std::map<std::string, std::function<std::unique_ptr<QWidget>()>> programs = {
        {"helpedit", make<helpedit::Form1>},
        {"recordbook", make<recordbook::Form1>},
        {"rosteradd", make<rosteradd::Form1>},
        {"rostermake", make<rostermake::Form1>},
        {"spacesqueeze", make<spacesqueeze::Form1>},
        {"painting-out-of-memory", make<PaintingOutOfMemory>},
    };
    if (argc != 3 || programs.count(argv[1]) == 0) {
        std::fprintf(stderr, "usage: scripted_program PROGRAM FOLDER\n");
        return 2;
    }
    rt::testing::setProgramDirectory(rt::absolutePath(rt::sys::decodedName(argv[2])));
    ScriptedBoxes boxes;
    rt::testing::setDialogs(&boxes);
    const auto& makeWindow = programs.at(argv[1]);
    const bool scripted = std::string(argv[1]) != "painting-out-of-memory";
    return rt::runWindow([&makeWindow, scripted] {
        std::unique_ptr<QWidget> window = makeWindow();
        if (scripted) {
            QTimer::singleShot(0, window.get(), [shown = window.get()] { obey(*shown); });
        }
        return window;
    });
}
