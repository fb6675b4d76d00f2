#pragma once

#include "packaging/windows/program_windows.h"

#include "rt/detail/statements/file_table.h"
#include "rt/test_support.h"

#include <QApplication>
#include <QFont>

#include <memory>

namespace window_tests {

// A program's window as a user first sees it, in a program folder of its own, on a desktop that
// prefers a large font (the windows keep their own).
class ProgramWindowTest : public rt::testing::ProgramFolderTest {
  protected:
    ProgramWindowTest() : home_(qgetenv("HOME")), desktopFont_(QApplication::font()) {
        // printdemo writes into the home folder.
        qputenv("HOME", folder_.path().toLocal8Bit());
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    }
    ~ProgramWindowTest() override {
        window_.reset();
        QApplication::setFont(desktopFont_);
        qputenv("HOME", home_);
    }

    // Creates the window with its files and answers and shows it. A window from before goes
    // first, its files dropped, as when its program ended.
    QWidget& open(const desktop::ProgramWindow& program) {
        window_.reset();
        rt::files().abandonAll();
        for (const auto& [name, bytes] : program.files) {
            writeFile(name, bytes);
        }
        for (const QString& answer : program.answers) {
            dialogs_.answerInputs({answer});
        }
        window_ = program.create();
        window_->show();
        return *window_;
    }

  private:
    QByteArray home_;
    QFont desktopFont_;
    std::unique_ptr<rt::Form> window_;
};

}  // namespace window_tests
