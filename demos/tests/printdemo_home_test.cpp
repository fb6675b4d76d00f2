#include "rt/codepage.h"
#include "rt/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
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
    void runWithHome(const QByteArray& home,
                     const std::function<void(QProcessEnvironment&)>& setHome) {
        const QString passwd = folder_.filePath("passwd");
        const QString group = folder_.filePath("group");
        write(passwd, "tester:x:" + QByteArray::number(::getuid()) + ':' +
                          QByteArray::number(::getgid()) + ":Tester:" + home + ":/bin/sh\n");
        write(group, "testers:x:" + QByteArray::number(::getgid()) + ":\n");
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
        while (!QFile::exists(example_) && !errors_.contains('\n') &&
               program.state() == QProcess::Running && waited.elapsed() < 30'000) {
            program.waitForReadyRead(10);
            errors_ += QString::fromUtf8(program.readAllStandardError());
        }
        program.kill();
        program.waitForFinished();
    }

    QTemporaryDir folder_;
    // Where the example is to be written.
    QString example_ = folder_.filePath("home/Новый");
    QString errors_;
    bool rootHadIt_ = false;

  private:
    static void write(const QString& path, const QByteArray& text) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(text);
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
        QFile::remove(example_);
        runWithHome(QFile::encodeName(folder_.filePath("home")), c.setHome);
        EXPECT_EQ(errors_, "");
        EXPECT_FALSE(wroteIntoRoot());
        QFile file(example_);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), expected);
    }
}

// A home folder named by bytes that are not UTF-8, as the database gives it.
TEST_F(PrintdemoWithoutHome, WritesIntoAHomeNamedByBytes) {
    const QByteArray home = QFile::encodeName(folder_.path()) + "/\xE4\xEE\xEC\xFF";
    ASSERT_EQ(::mkdir(home.constData(), 0777), 0);
    // Reached by the test through a plain link.
    ASSERT_EQ(::symlink(home.constData(), QFile::encodeName(folder_.filePath("plain")).constData()),
              0);
    example_ = folder_.filePath("plain/Новый");
    runWithHome(home, [](QProcessEnvironment& environment) { environment.remove("HOME"); });
    EXPECT_EQ(errors_, "");
    EXPECT_EQ(QFileInfo(example_).size(), 42);
    ::rename(home.constData(), QFile::encodeName(folder_.filePath("named")).constData());
}

// No home, or the root folder as a system user's home: "C:\\" is nowhere, never the root folder.
TEST_F(PrintdemoWithoutHome, NoHomeAtAllIsPathNotFound) {
    for (const QByteArray& home : {QByteArray(), QByteArray("/")}) {
        SCOPED_TRACE(home.toStdString());
        runWithHome(home, [](QProcessEnvironment& environment) { environment.remove("HOME"); });
        EXPECT_EQ(errors_.section(u'\n', 0, 0),
                  QStringLiteral("printdemo: Ошибка 76: Путь не найден: C:\\Новый"));
        EXPECT_FALSE(wroteIntoRoot());
    }
}

}  // namespace
