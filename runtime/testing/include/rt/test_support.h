#pragma once

#include "rt/detail/files/host_name.h"
#include "rt/detail/files/syscalls.h"
#include "rt/dialogs.h"
#include "rt/error.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <sys/types.h>

#include <deque>
#include <string>
#include <vector>

#include <ostream>

// Readable texts in test failures, a path's bytes that are not UTF-8 as escapes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << rt::displayedName(text).toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toPercentEncoding(" \"").toStdString() << "\" (" << bytes.size()
         << " bytes)";
}

namespace rt::testing {

// Boxes that answer from a script and remember what they were shown. A box with no answer left
// fails the test instead of waiting for a person.
class ScriptedDialogs final : public Dialogs {
  public:
    struct Shown {
        enum class Kind { Message, Input, Report } kind;
        QString text;
        int style = 0;
        // What a screen reader reads with an input box besides its prompt.
        QString description;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Answers for the next message boxes (kOk, kYes, kNo, kCancel) and input boxes (text; a null
    // QString stands for Cancel).
    void answerMessages(std::initializer_list<int> results);
    void answerInputs(std::initializer_list<QString> texts);

    [[nodiscard]] const std::vector<Shown>& shown() const { return shown_; }
    [[nodiscard]] std::vector<QString> messages() const { return textsOf(Shown::Kind::Message); }
    [[nodiscard]] std::vector<QString> inputs() const { return textsOf(Shown::Kind::Input); }
    [[nodiscard]] std::vector<QString> reports() const { return textsOf(Shown::Kind::Report); }

    int messageBox(const QString& text, int style) override;
    QString inputBox(const QString& prompt, const QString& description) override;
    void report(const QString& text) override;

  private:
    [[nodiscard]] std::vector<QString> textsOf(Shown::Kind kind) const;

    std::deque<int> messageAnswers_;
    std::deque<QString> inputAnswers_;
    std::vector<Shown> shown_;
};

// Runs `operation` and gives the error number it throws, or 0.
template <class Operation>
int errorOf(Operation operation) {
    try {
        operation();
    } catch (const RuntimeError& error) {
        return error.number();
    }
    return 0;
}

// Makes the k-th (from 1) operation `op` fail with `errnoValue` while it lives; every other
// operation as `underneath` says, where it is given.
class FailNth {
  public:
    FailNth(sys::Op op, int k, int errnoValue, sys::FaultHook underneath = {});
    ~FailNth();
    FailNth(const FailNth&) = delete;
    FailNth& operator=(const FailNth&) = delete;
    // How many operations `op` were seen.
    [[nodiscard]] int seen() const { return *seen_; }

  private:
    std::shared_ptr<int> seen_;
};

// Standard error, taken from the process while it lives: what the code under test writes there
// stays out of the test's output, for the test to read.
class CapturedStderr {
  public:
    CapturedStderr();
    ~CapturedStderr();
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    // Ends the capture: everything written to standard error since it began.
    QString text();

  private:
    void restore();

    QTemporaryFile file_;
    int saved_ = -1;
    QString text_;
};

// Who may do what decides the outcome of some tests: as root, no permission bit stops a write.
// Such a test's suite has a name ending in "Permissions"; the suite runs as whoever runs the
// tests, and ctest runs it once more as the user nobody ("nobody.SUITE.TEST"), where it expects
// what that user gets.
//
// Makes this process the user nobody, with the groups nogroup and users (kUsersGroup), so that
// a file may have a group of its user's other than the user's own; HOME and TMPDIR become /tmp.
// Returns why it cannot be, for the tests to be skipped: not root (the suite's own run is then the
// unprivileged one), or a test binary that nobody may not reach.
std::string becomeNobody();
constexpr gid_t kUsersGroup = 100;

// Each test gets a fresh program directory (and current directory) of its own; every file the
// test left open is dropped at its end.
class ProgramFolderTest : public ::testing::Test {
  protected:
    ProgramFolderTest();
    ~ProgramFolderTest() override;

    // A path inside the program directory.
    [[nodiscard]] QString pathOf(const QString& name) const;
    [[nodiscard]] QByteArray bytesOf(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& bytes) const;
    [[nodiscard]] bool exists(const QString& name) const;
    [[nodiscard]] QStringList fileNames() const;

    QTemporaryDir folder_;
    ScriptedDialogs dialogs_;

  private:
    QString previousCurrent_;
};

}  // namespace rt::testing
