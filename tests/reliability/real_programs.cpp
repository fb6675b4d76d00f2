/*
 * Starts copies of the built programs, or the scripted one, as child processes on a temporary
 * folder, and watches them from outside by polling. A test that wants runInFolderNamed calls it
 * before it puts files or starts programs, because it redirects root_, which pathOf and both start
 * methods use. What a child is doing is read from /proc: its open files and its caught signals.
 */
#include "real_programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace reliability {

RealProgramsTest::RealProgramsTest() : root_(folder_.path()), scriptedFolder_(folder_.path()) {}

RealProgramsTest::~RealProgramsTest() {
    // Under a name that Qt can remove with the rest.
    if (!namedFolder_.isEmpty()) {
        ::rename(namedFolder_.constData(),
                 QFile::encodeName(folder_.filePath("named")).constData());
    }
}

QByteArray RealProgramsTest::runInFolderNamed(const QByteArray& name) {
    QByteArray folder = QFile::encodeName(folder_.path()) + '/' + name;
    EXPECT_EQ(::mkdir(folder.constData(), 0777), 0);
    const QString link = folder_.filePath(QStringLiteral("programs"));
    // The target is the bare name, which resolves from the link's own folder, so the name's bytes
    // pass through no Qt conversion.
    EXPECT_EQ(::symlink(name.constData(), QFile::encodeName(link).constData()), 0);
    root_ = link;
    namedFolder_ = folder;
    // The scripted program takes its current directory, which the system names by bytes.
    scriptedFolder_ = QStringLiteral(".");
    return folder;
}

struct stat RealProgramsTest::infoOf(const QString& name) const {
    struct stat info {};
    if (::lstat(QFile::encodeName(pathOf(name)).constData(), &info) != 0) {
        info.st_mode = 0;
    }
    return info;
}

std::unique_ptr<Child> RealProgramsTest::start(const QString& program) {
    QString copy = pathOf(program);
    // QFile::copy refuses to overwrite, so a second start of the same program runs the copy
    // already there.
    if (!QFile::exists(copy)) {
        EXPECT_TRUE(QFile::copy(builtProgram(program), copy)) << program.toStdString();
    }
    return std::make_unique<Child>(copy, QStringList{}, root_);
}

std::unique_ptr<Child> RealProgramsTest::startScripted(const QString& program,
                                                       const std::function<void()>& inChild) {
    return std::make_unique<Child>(scriptedProgram(), QStringList{program, scriptedFolder_}, root_,
                                   inChild);
}

bool waitUntilOpen(Child& child, const QString& path) {
    // The links under /proc name the resolved file, so a path through the "programs" link would
    // not match as it stands.
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString fds = QStringLiteral("/proc/%1/fd").arg(child.pid());
    return waitUntil([&] {
               // An ended child stops the wait at once; the check after the wait then turns the
               // result false.
               if (!child.running()) {
                   return true;
               }
               for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System)) {
                   if (fd.symLinkTarget() == file) {
                       return true;
                   }
               }
               return false;
           }) &&
           child.running();
}

bool windowShown(const Child& child) {
    QFile status(QStringLiteral("/proc/%1/status").arg(child.pid()));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            const quint64 caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
            // Signal n is bit n - 1: SIGTERM, 15, is 0x4000 and SIGINT, 2, is 0x2. A mask of
            // 0x4000 therefore means shown, and 0x4002 not yet.
            auto catches = [caught](int signal) {
                return (caught & (quint64{1} << (signal - 1))) != 0;
            };
            return catches(SIGTERM) && !catches(SIGINT);
        }
    }
    return false;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool isReportOf(const QString& report, int number) {
    // The colon after the number keeps 7 from matching a report of error 70.
    return report.contains(QStringLiteral("Ошибка %1: ").arg(number));
}

}  // namespace reliability
