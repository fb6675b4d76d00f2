/*
 * Maps the program's drive-letter paths to the user's home folder and finds the folder the program
 * works in. hostPath rewrites one path at a time and keeps no state, while the executable's path
 * and the program folder are worked out once and kept. A folder set through
 * testing::setProgramDirectory goes before the kept one.
 */
#include "rt/paths.h"

#include "rt/detail/program_folder.h"
#include "rt/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace rt {

namespace {

QString& programDirectoryOverride() {
    static QString directory;
    return directory;
}

QString executablePath() {
    static const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return path;
}

// isLetter also accepts letters of other alphabets, so the code limit keeps drives to A to Z in
// either case.
bool startsWithDrive(const QString& path) {
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() &&
           path[0].unicode() < 0x80;
}

// The user's home folder: HOME, or where that is unset or empty, as the C library's own tools do,
// the folder the password database gives this user (Qt would give "/"). Empty when there is none
// but the root of the file system.
QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty()) {
        return home;
    }
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int result = 0;
    // ERANGE means that the entry did not fit, so the buffer doubles until it does. The strings of
    // the entry lie in this buffer, which must outlive their use below.
    while ((result = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) ==
           ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (result != 0 || found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    const QString folder = QDir::cleanPath(QFile::decodeName(found->pw_dir));
    return folder == QDir::rootPath() ? QString() : folder;
}

}  // namespace

// Takes C: as the home folder: with HOME as /home/u, "C:\Data\a.txt" and "C:Data\a.txt" both give
// /home/u/Data/a.txt. Another drive is an error, and a path without a drive only has its
// backslashes turned.
QString hostPath(const QString& programPath) {
    QString path = programPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!startsWithDrive(path)) {
        return path;
    }
    if (path[0].toUpper() != QLatin1Char('C')) {
        throw RuntimeError(ErrorCode::PathNotFound, programPath);
    }
    QString rest = path.mid(2);
    while (rest.startsWith(QLatin1Char('/'))) {
        rest.remove(0, 1);
    }
    const QString home = homeFolder();
    if (home.isEmpty()) {
        throw RuntimeError(ErrorCode::PathNotFound, programPath);
    }
    return home + QLatin1Char('/') + rest;
}

QString programDirectory() {
    if (!programDirectoryOverride().isEmpty()) {
        return programDirectoryOverride();
    }
    // Worked out on the first call that finds no override, so the samples are copied at most once
    // in a run.
    static const QString directory =
        programDirectoryOf(QFileInfo(executablePath()).absolutePath(), userProgramFolder());
    return directory;
}

QString programName() {
    return QFileInfo(executablePath()).fileName();
}

void testing::setProgramDirectory(const QString& directory) {
    programDirectoryOverride() = directory;
}

}  // namespace rt
