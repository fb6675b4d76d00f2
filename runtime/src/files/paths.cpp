/*
 * Turns the paths a program uses, with backslashes and a C: drive, into host paths under the home
 * folder, and finds the program's folder and name from the running executable.
 */
#include "rt/paths.h"

#include "rt/detail/files/home_folder.h"
#include "rt/detail/files/host_lookup.h"
#include "rt/detail/files/host_name.h"
#include "rt/detail/files/program_folder.h"
#include "rt/error.h"

#include <cstdlib>
#include <memory>

namespace rt {

namespace {

QString& programDirectoryOverride() {
    static QString directory;
    return directory;
}

QString executablePath() {
    static const QString path = [] {
        const std::unique_ptr<char, decltype(&std::free)> real(
            ::realpath("/proc/self/exe", nullptr), &std::free);
        return real ? sys::decodedName(real.get()) : QString();
    }();
    return path;
}

bool startsWithDrive(const QString& path) {
    // isLetter() also accepts letters beyond ASCII, so "é:x" needs the second test to stay an
    // ordinary name.
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() &&
           path[0].unicode() < 0x80;
}

}  // namespace

QString hostPath(const QString& programPath) {
    QString path = programPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!startsWithDrive(path)) {
        return path;
    }
    if (path[0].toUpper() != QLatin1Char('C')) {
        throw RuntimeError(ErrorCode::PathNotFound, programPath);
    }
    // "C:\DATA\A.TXT" and "C:DATA\A.TXT" both leave "DATA/A.TXT" here.
    QString rest = path.mid(2);
    while (rest.startsWith(QLatin1Char('/'))) {
        rest.remove(0, 1);
    }
    const QString home = homeFolder();
    // An empty home would turn "C:\A" into "/A", at the host's root.
    if (home.isEmpty()) {
        throw RuntimeError(ErrorCode::PathNotFound, programPath);
    }
    return home + QLatin1Char('/') + rest;
}

QString shownPath(const QString& programPath) {
    return displayedName(absolutePath(hostPath(programPath)));
}

QString programDirectory() {
    if (!programDirectoryOverride().isEmpty()) {
        return programDirectoryOverride();
    }
    // Kept after the first success, as the call may create folders and copy samples; if it throws,
    // the next call tries again.
    static const QString directory =
        programDirectoryOf(folderOf(executablePath()), userProgramFolder());
    return directory;
}

QString programName() {
    return displayedName(fileNameOf(executablePath()));
}

// An empty directory ends the override.
void testing::setProgramDirectory(const QString& directory) {
    programDirectoryOverride() = directory;
}

}  // namespace rt
