#include "real_programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace reliability {

struct stat RealProgramsTest::infoOf(const QString& name) const {
    struct stat info {};
    if (::lstat(QFile::encodeName(pathOf(name)).constData(), &info) != 0) {
        info.st_mode = 0;
    }
    return info;
}

std::unique_ptr<Child> RealProgramsTest::start(const QString& program) {
    QString copy = pathOf(program);
    if (!QFile::exists(copy)) {
        EXPECT_TRUE(QFile::copy(builtProgram(program), copy)) << program.toStdString();
    }
    return std::make_unique<Child>(copy, QStringList{}, folder_.path());
}

std::unique_ptr<Child> RealProgramsTest::startScripted(const QString& program,
                                                       const std::function<void()>& inChild) {
    return std::make_unique<Child>(scriptedProgram(), QStringList{program, folder_.path()},
                                   folder_.path(), inChild);
}

bool waitUntilOpen(Child& child, const QString& path) {
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString fds = QStringLiteral("/proc/%1/fd").arg(child.pid());
    return waitUntil([&] {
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
    return report.contains(QStringLiteral("Ошибка %1: ").arg(number));
}

}  // namespace reliability
