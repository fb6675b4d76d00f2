#include "rt/detail/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

namespace rt {

namespace {

QStringList sampleNames(const QString& markerPath) {
    QFile marker(markerPath);
    QStringList names;
    if (!marker.open(QIODevice::ReadOnly)) {
        return names;
    }
    for (const QByteArray& line : marker.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names;
}

// The whole copy appears under its name in one step, and only where no file of that name is:
// a user's own file, or one a program has changed, stays as it is.
void copyIfMissing(const QString& source, const QString& target) {
    QFile original(source);
    if (QFile::exists(target) || !original.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = original.readAll();
    QTemporaryFile copy(QFileInfo(target).absolutePath() + QStringLiteral("/.seed-XXXXXX"));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
        return;
    }
    copy.setPermissions(original.permissions() | QFileDevice::WriteOwner);
    if (copy.rename(target)) {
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
    for (const QString& name : sampleNames(marker)) {
        copyIfMissing(programs.filePath(name), QDir(userFolder).filePath(name));
    }
    return userFolder;
}

QString userProgramFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/fileprograms");
}

}  // namespace rt
