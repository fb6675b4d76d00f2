// The eight real programs on real display servers, Wayland (Weston, headless) and X11 (Xvfb), as
// a user starts them: each runs its start-up, its input boxes answered over the accessibility bus
// as a screen reader user could, shows its window as a frame named by its title, writes the same
// files as the same window does in process, and ends cleanly, by its own "Закрыть" or by SIGTERM
// as at logout.
#include "atspi.h"
#include "session.h"

#include "packaging/windows/program_windows.h"

#include "rt/detail/window/translations.h"
#include "rt/paths.h"
#include "rt/test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>
#include <map>
#include <tuple>

namespace desktop {
void PrintTo(const ProgramWindow& program, std::ostream* out) {
    *out << program.name.toStdString();
}
void PrintTo(DisplayServer server, std::ostream* out) {
    *out << (server == DisplayServer::Weston ? "Weston" : "Xvfb");
}
}  // namespace desktop

namespace {

using desktop::DisplayServer;
using Files = std::map<QString, QByteArray>;

constexpr int kPatienceMs = 60'000;

struct OnScreen {
    // The window's title, which names it.
    QString title;
    // The button pressed once the window shows, if any, and whether it ends the program.
    QString press;
    bool pressEnds = false;
};

OnScreen onScreen(const QString& program) {
    if (program == "recordbook") {
        return {"Абрамов", "Закрыть", true};
    }
    if (program == "helpedit") {
        return {"Файл последовательного доступа", "Сохранить"};
    }
    return {"Form1", QString()};
}

Files filesIn(const QString& folder, const QString& except) {
    Files files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir(folder).filePath(name));
        if (name != except && file.open(QIODevice::ReadOnly)) {
            files[name] = file.readAll();
        }
    }
    return files;
}

void putFiles(const QString& folder, const desktop::ProgramWindow& program) {
    for (const auto& [name, bytes] : program.files) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
}

class DisplayServerTest
    : public rt::testing::ProgramFolderTest,
      public ::testing::WithParamInterface<std::tuple<DisplayServer, desktop::ProgramWindow>> {
  protected:
    DisplayServerTest() : home_(qgetenv("HOME")) {}
    ~DisplayServerTest() override { qputenv("HOME", home_); }

    const desktop::ProgramWindow& program() const { return std::get<1>(GetParam()); }

    // What the same window leaves in its folder when run in this process.
    Files filesInProcess() {
        qputenv("HOME", folder_.path().toLocal8Bit());
        putFiles(folder_.path(), program());
        for (const QString& answer : program().answers) {
            dialogs_.answerInputs({answer});
        }
        std::unique_ptr<rt::Form> window = program().create();
        window->show();
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->text() == onScreen(program().name).press) {
                button->click();
            }
        }
        window->close();
        window.reset();
        return filesIn(folder_.path(), QString());
    }

    QByteArray home_;
};

TEST_P(DisplayServerTest, RunsItsStartUpWritesItsFilesAndEndsCleanly) {
    const desktop::Session session(std::get<0>(GetParam()));
    if (!session.missing().isEmpty()) {
        GTEST_SKIP() << session.missing().toStdString();
    }
    const QString name = program().name;
    const Files expectedFiles = filesInProcess();
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(QDir(FP_PROGRAMS_DIR).filePath(name), folder.filePath(name)));
    putFiles(folder.path(), program());

    QProcess running;
    QProcessEnvironment environment = session.environment();
    // printdemo writes into the home folder, writedemo into the current one.
    environment.insert("HOME", folder.path());
    running.setProcessEnvironment(environment);
    running.setWorkingDirectory(folder.path());
    running.setStandardInputFile(QProcess::nullDevice());
    running.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    running.start(folder.filePath(name), {});
    ASSERT_TRUE(running.waitForStarted(kPatienceMs));
    auto errors = [&running] { return running.readAllStandardError().toStdString(); };

    // The start-up's input boxes, answered in turn, until the window shows.
    const desktop::AccessibilityBus bus(session.accessibilityBus());
    QStringList answers = program().answers;
    QSet<QString> answered;
    std::optional<desktop::Accessible> window;
    QStringList seen;
    const QDeadlineTimer deadline(kPatienceMs);
    while (!window && !deadline.hasExpired() && running.state() == QProcess::Running) {
        const std::optional<desktop::Accessible> application =
            bus.applicationOf(running.processId());
        for (const desktop::Accessible& shown :
             application ? bus.children(*application) : QList<desktop::Accessible>()) {
            const QString role = bus.role(shown);
            seen << role + " \"" + bus.name(shown) + '"';
            if (role == "frame") {
                window = shown;
            } else if (role == "dialog" && !answered.contains(shown.path.path())) {
                const auto box = bus.find(shown, "text");
                const auto ok = bus.find(shown, "push button", "ОК");
                if (box && ok && !answers.isEmpty() && bus.setText(*box, answers.front()) &&
                    bus.press(*ok)) {
                    answers.removeFirst();
                    answered.insert(shown.path.path());
                }
            }
        }
        // Meanwhile the process's end and its output are taken in.
        running.waitForFinished(50);
    }
    seen.removeDuplicates();
    ASSERT_TRUE(window) << "no window; seen: " << seen.join(", ").toStdString() << '\n' << errors();
    EXPECT_TRUE(answers.isEmpty());
    const OnScreen expected = onScreen(name);
    EXPECT_EQ(bus.name(*window), expected.title);
    // Qt's own words, here the role's, are Russian where Qt's catalogue is installed.
    const bool russian = QFile::exists(rt::qtTranslationsFolder() + "/qtbase_ru.qm");
    EXPECT_EQ(bus.localizedRole(*window), russian ? QString("рамка") : QString("frame"));
    for (const desktop::Accessible& control : bus.children(*window)) {
        EXPECT_FALSE(bus.name(control).isEmpty()) << bus.role(control).toStdString();
    }

    if (!expected.press.isEmpty()) {
        const auto button = bus.find(*window, "push button", expected.press);
        ASSERT_TRUE(button) << expected.press.toStdString();
        bus.press(*button);
        // A button pressed over the bus clicks a moment later, as it shows itself pressed.
        const QDeadlineTimer clicked(kPatienceMs);
        while (filesIn(folder.path(), name) != expectedFiles && !clicked.hasExpired() &&
               running.state() == QProcess::Running) {
            QThread::msleep(20);
        }
    }
    if (!running.waitForFinished(expected.pressEnds ? kPatienceMs : 0)) {
        ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
        ASSERT_TRUE(running.waitForFinished(kPatienceMs)) << errors();
    }
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit) << errors();
    EXPECT_EQ(running.exitCode(), 0) << errors();

    EXPECT_EQ(filesIn(folder.path(), name), expectedFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, DisplayServerTest,
    ::testing::Combine(::testing::Values(DisplayServer::Weston, DisplayServer::Xvfb),
                       ::testing::ValuesIn(desktop::programWindows())),
    [](const ::testing::TestParamInfo<DisplayServerTest::ParamType>& param) {
        const char* server = std::get<0>(param.param) == DisplayServer::Weston ? "Wayland" : "X11";
        return std::string(server) + '_' + std::get<1>(param.param).name.toStdString();
    });

}  // namespace
