// A program started where no window can be shown says so in one line and ends with status 1,
// before its start-up runs, instead of aborting inside Qt.
#include "rt/test_support.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One way of having no display: the variables are set after the inherited display settings are
// removed, and the arguments go to the program.
struct Setting {
    const char* name;
    std::vector<std::pair<QString, QString>> environment;
    QStringList arguments;
};

// Lets GoogleTest show the setting's name in a failure instead of its raw bytes.
void PrintTo(const Setting& setting, std::ostream* out) {
    *out << setting.name;
}

// Compared with the whole of standard error, so one extra warning from Qt would fail the test.
const QString kNoDisplay = QStringLiteral(
    "writedemo: нет графического дисплея: окно программы показать негде (no display: start the "
    "program in a desktop session, or set DISPLAY or WAYLAND_DISPLAY)\n");

class NoDisplayTest : public ::testing::TestWithParam<Setting> {};

TEST_P(NoDisplayTest, SaysSoInOneLineAndEndsWithStatusOne) {
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed so that a display or plugin setting of the machine running the tests cannot reach
    // the program.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                             "XDG_SESSION_TYPE", "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // A relative Wayland display name is looked up in this folder: "wayland-9" becomes a socket
    // path in an empty directory, so no compositor is found even if the desktop runs one.
    environment.insert("XDG_RUNTIME_DIR", folder.path());
    // Comes after the removals, since a setting may put back a variable they cleared, such as
    // DISPLAY.
    for (const auto& [name, value] : GetParam().environment) {
        environment.insert(name, value);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QDir(FP_PROGRAMS_DIR).filePath("writedemo"), GetParam().arguments);
    // Also false if the program could not be started, so the exit checks below are reached only
    // after a real run.
    ASSERT_TRUE(program.waitForFinished(60'000));
    // An abort would count as a crash exit, and the exit code means something only after a normal
    // one.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()), kNoDisplay);
    EXPECT_EQ(program.readAllStandardOutput(), QByteArray());
    // The start-up did not run.
    EXPECT_FALSE(QDir(folder.path()).exists("ЕщеПример"));
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, NoDisplayTest,
    ::testing::Values(
        Setting{"NothingSet", {}, {}}, Setting{"DeadXServer", {{"DISPLAY", ":9876"}}, {}},
        Setting{"X11WithoutDisplay", {{"QT_QPA_PLATFORM", "xcb"}}, {}},
        Setting{"WaylandWithoutCompositor",
                {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-9"}},
                {}},
        Setting{"WaylandSessionWithoutCompositor", {{"XDG_SESSION_TYPE", "wayland"}}, {}},
        Setting{"EitherWithNeither", {{"QT_QPA_PLATFORM", "wayland;xcb"}}, {}},
        // The command line names the platform, over the environment's offscreen one.
        Setting{"PlatformArgument", {{"QT_QPA_PLATFORM", "offscreen"}}, {"-platform", "xcb"}}),
    [](const ::testing::TestParamInfo<Setting>& setting) { return setting.param.name; });

}  // namespace
