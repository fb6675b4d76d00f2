#include "rt/codepage.h"
#include "rt/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace {

// The real printdemo with no HOME, or an empty one, and a password database of the test's own
// (nss_wrapper): "C:\" is the home folder that the database gives this user.
class PrintdemoWithoutHome : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStringLiteral(FP_NSS_WRAPPER).isEmpty()) {
            GTEST_SKIP() << "nss_wrapper is not installed (libnss-wrapper): no password database "
                            "of the test's own can be had";
        }
        ASSERT_TRUE(QDir(folder_.path()).mkdir("home"));
        // A runtime folder of its own, so that Qt has nothing to say on standard error.
        ASSERT_TRUE(QDir(folder_.path()).mkdir("runtime"));
        QFile::setPermissions(folder_.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        rootHadIt_ = QFile::exists("/Новый");
    }
    // An example written into the root of the file system goes again.
    void TearDown() override {
        if (!rootHadIt_) {
            QFile::remove("/Новый");
        }
    }
    bool wroteIntoRoot() const { return QFile::exists("/Новый") && !rootHadIt_; }

    // Runs printdemo, this user's home folder in the password database being `home`, with HOME
    // as `setHome` leaves it, until the example is in place or the runtime's report is on standard
    // error: then the program waits for its window or its message box to be closed, and is
    // stopped.
    void runWithHome(const QString& home,
                     const std::function<void(QProcessEnvironment&)>& setHome) {
        const QString passwd = folder_.filePath("passwd");
        const QString group = folder_.filePath("group");
        write(passwd, QStringLiteral("tester:x:%1:%2:Tester:%3:/bin/sh\n")
                          .arg(::getuid())
                          .arg(::getgid())
                          .arg(home));
        write(group, QStringLiteral("testers:x:%1:\n").arg(::getgid()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", folder_.filePath("runtime"));
        environment.insert("LD_PRELOAD", FP_NSS_WRAPPER);
        // A sanitized build refuses a preloaded library ahead of its own runtime unless told.
        const QString sanitizer = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", sanitizer + (sanitizer.isEmpty() ? "" : ":") +
                                               "verify_asan_link_order=0");
        environment.insert("NSS_WRAPPER_PASSWD", passwd);
        environment.insert("NSS_WRAPPER_GROUP", group);
        setHome(environment);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder_.path());
        program.start(FP_PRINTDEMO, {});
        if (!program.waitForStarted()) {
            ADD_FAILURE() << "printdemo did not start";
            return;
        }
        errors_.clear();
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(example()) && !errors_.contains('\n') &&
               program.state() == QProcess::Running && waited.elapsed() < 30'000) {
            program.waitForReadyRead(10);
            errors_ += QString::fromUtf8(program.readAllStandardError());
        }
        program.kill();
        program.waitForFinished();
    }

    QString example() const { return folder_.filePath("home/Новый"); }

    QTemporaryDir folder_;
    QString errors_;
    bool rootHadIt_ = false;

  private:
    static void write(const QString& path, const QString& text) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(text.toUtf8());
    }
};

TEST_F(PrintdemoWithoutHome, WritesIntoThePasswordDatabasesHome) {
    const QByteArray expected =
        rt::cp1251::encode(QStringLiteral("Тест\r\n\r\nЗона 1        Зона 2   3 пробела\r\n"));
    struct Case {
        const char* name;
        std::function<void(QProcessEnvironment&)> setHome;
    };
    const std::vector<Case> cases{
        {"HOME unset", [](QProcessEnvironment& environment) { environment.remove("HOME"); }},
        {"HOME empty", [](QProcessEnvironment& environment) { environment.insert("HOME", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(example());
        runWithHome(folder_.filePath("home"), c.setHome);
        EXPECT_EQ(errors_, "");
        EXPECT_FALSE(wroteIntoRoot());
        QFile file(example());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), expected);
    }
}

TEST_F(PrintdemoWithoutHome, NoHomeAtAllIsPathNotFound) {
    runWithHome("", [](QProcessEnvironment& environment) { environment.remove("HOME"); });
    EXPECT_EQ(errors_.section(u'\n', 0, 0),
              QStringLiteral("printdemo: Ошибка 76: Путь не найден: C:\\Новый"));
    EXPECT_FALSE(wroteIntoRoot());
}

}  // namespace
