#include "rt/detail/files/program_folder.h"

#include "rt/detail/files/home_folder.h"
#include "rt/detail/files/raw_file.h"
#include "rt/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace rt {

namespace {

QStringList samplePaths(const QString& markerPath) {
    QFile marker(markerPath);
    QStringList paths;
    if (!marker.open(QIODevice::ReadOnly)) {
        return paths;
    }
    for (const QByteArray& line : marker.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line).trimmed();
        if (!path.isEmpty()) {
            paths.append(path);
        }
    }
    return paths;
}

// The whole copy appears under its name in one step, and only where no file of that name is:
// a user's own file, or one a program has changed, stays as it is. A sample that cannot be copied
// is left out, as one missing from the install is.
void copyIfMissing(const QString& source, const QString& target) {
    if (QFileInfo::exists(target)) {
        return;
    }
    try {
        RawFile sample = RawFile::open(source, RawFile::Access::Read, RawFile::Create::No);
        RawFile copy = RawFile::createBeside(target);
        copy.takeCreateMode();
        QByteArray bytes(sample.size(), Qt::Uninitialized);
        bytes.truncate(sample.readAt(0, bytes.data(), bytes.size()));
        copy.writeAt(0, bytes.constData(), bytes.size());
        copy.sync();
        copy.placeIfFree(target);
        copy.close();
    } catch (const RuntimeError&) {
        // Left out: the program that needs it reports it missing.
    }
}

}  // namespace

QString programDirectoryOf(const QString& programFolder, const QString& userFolder) {
    const QDir programs(programFolder);
    const QString marker = programs.filePath(QString::fromUtf16(kInstalledMarker));
    if (!QFile::exists(marker)) {
        return programFolder;
    }
    if (userFolder.isEmpty()) {
        throw RuntimeError(ErrorCode::PathNotFound, QStringLiteral("~/.local/share/fileprograms"));
    }
    QDir().mkpath(userFolder);
    for (const QString& sample : samplePaths(marker)) {
        copyIfMissing(programs.filePath(sample),
                      QDir(userFolder).filePath(QFileInfo(sample).fileName()));
    }
    return userFolder;
}

QString userProgramFolder() {
    // Where the desktop keeps users' data: XDG_DATA_HOME when it is a full path, otherwise
    // ~/.local/share, with the home folder found as for "C:\" (never "/" for an unset HOME).
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data)) {
        const QString home = homeFolder();
        if (home.isEmpty()) {
            return {};
        }
        data = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(data) + QStringLiteral("/fileprograms");
}

}  // namespace rt
