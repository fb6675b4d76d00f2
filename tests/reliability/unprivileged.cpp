/*
 * Repeats the running gtest case in a child process under uid and gid 65534 when the caller is
 * root, and judges it by exit code and printed text. A first child only lists the tests, which
 * shows whether that user can execute this binary; a second runs the one case. There the effective
 * uid is not 0, so the same call returns Unprivileged and the recursion ends.
 */
#include "unprivileged.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

namespace reliability {

namespace {

struct Run {
    // -1 when the child did not start, crashed or ran past five minutes.
    int exitCode;
    QString output;
};

Run runAsNobody(const QString& setpriv, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QStringLiteral("/tmp"));
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Clearing the supplementary groups matters too: one kept from root could still grant write
    // access.
    process.start(setpriv,
                  QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + arguments);
    if (!process.waitForFinished(300'000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {-1, QString::fromUtf8(process.readAll())};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

}  // namespace

// Call it from inside a running test, since current_test_info() is null elsewhere. whyUnavailable
// is set only along with Unavailable.
Privilege rerunUnprivileged(std::string& whyUnavailable) {
    if (::geteuid() != 0) {
        return Privilege::Unprivileged;
    }
    QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        whyUnavailable =
            "running as root, and setpriv is missing to run this test as an "
            "unprivileged user: a read-only folder cannot be had";
        return Privilege::Unavailable;
    }
    QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    Run probe = runAsNobody(setpriv, {self, "--gtest_list_tests"});
    if (probe.exitCode != 0) {
        whyUnavailable = "running as root, and the user nobody cannot run " + self.toStdString() +
                         ": a read-only folder cannot be had\n" + probe.output.toStdString();
        return Privilege::Unavailable;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name());
    Run run = runAsNobody(setpriv, {self, "--gtest_filter=" + name});
    // Looked for before the exit code, because a skipped test also exits with 0.
    if (run.output.contains("[  SKIPPED ]")) {
        whyUnavailable = "skipped as the user nobody:\n" + run.output.toStdString();
        return Privilege::Unavailable;
    }
    EXPECT_EQ(run.exitCode, 0) << "as the user nobody:\n" << run.output.toStdString();
    // A filter that matches no test can exit with 0 as well, so the count is checked too.
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    return Privilege::RanAsNobody;
}

}  // namespace reliability
