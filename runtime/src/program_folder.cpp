/*
 * Chooses the folder a program works in: its own, or, where an installed marker lies beside it, a
 * folder of the user's that is first given copies of the samples listed in the marker.
 */
#include "rt/detail/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

namespace rt {

namespace {

QStringList samplePaths(const QString& markerPath) {
    QFile marker(markerPath);
    QStringList paths;
    if (!marker.open(QIODevice::ReadOnly)) {
        return paths;
    }
    for (const QByteArray& line : marker.readAll().split('\n')) {
        // Trimming also drops the carriage return of a line that ends in CR and LF.
        const QString path = QString::fromUtf8(line).trimmed();
        if (!path.isEmpty()) {
            paths.append(path);
        }
    }
    return paths;
}

// The whole copy appears under its name in one step, and only where no file of that name is:
// a user's own file, or one a program has changed, stays as it is.
void copyIfMissing(const QString& source, const QString& target) {
    QFile original(source);
    if (QFile::exists(target) || !original.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = original.readAll();
    // The temporary file lies in the target's folder, so that the rename stays within one file
    // system.
    QTemporaryFile copy(QFileInfo(target).absolutePath() + QStringLiteral("/.seed-XXXXXX"));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
        return;
    }
    // An installed sample may be read-only, but its copy has to be writable for the user.
    copy.setPermissions(original.permissions() | QFileDevice::WriteOwner);
    if (copy.rename(target)) {
        // After the rename the object holds the target's name and would delete the finished copy
        // when destroyed. On the earlier returns it is left to delete the partial one.
        copy.setAutoRemove(false);
    }
}

}  // namespace

QString programDirectoryOf(const QString& programFolder, const QString& userFolder) {
    const QDir programs(programFolder);
    const QString marker = programs.filePath(QString::fromUtf16(kInstalledMarker));
    if (!QFile::exists(marker)) {
        return programFolder;
    }
    QDir().mkpath(userFolder);
    for (const QString& sample : samplePaths(marker)) {
        // Only the last part of the sample's path is kept, so of two samples with one file name
        // the first listed wins.
        copyIfMissing(programs.filePath(sample),
                      QDir(userFolder).filePath(QFileInfo(sample).fileName()));
    }
    return userFolder;
}

QString userProgramFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/fileprograms");
}

}  // namespace rt
