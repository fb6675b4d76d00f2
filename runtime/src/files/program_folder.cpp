#include "rt/detail/files/program_folder.h"

#include "rt/detail/files/folder_entry.h"
#include "rt/detail/files/home_folder.h"
#include "rt/detail/files/host_lookup.h"
#include "rt/detail/files/host_name.h"
#include "rt/detail/files/raw_file.h"
#include "rt/detail/files/replacement.h"
#include "rt/error.h"

#include <QDir>
#include <QStringList>

#include <sys/stat.h>

namespace rt {

namespace {

QByteArray contentsOf(const QString& path) {
    RawFile file = RawFile::open(path, RawFile::Access::Read, RawFile::Create::No);
    QByteArray bytes(file.size(), Qt::Uninitialized);
    bytes.truncate(file.readAt(0, bytes.data(), bytes.size()));
    return bytes;
}

QStringList samplePaths(const QString& markerPath) {
    QStringList paths;
    QByteArray marker;
    try {
        marker = contentsOf(markerPath);
    } catch (const RuntimeError&) {
        return paths;
    }
    for (const QByteArray& line : marker.split('\n')) {
        const QString path = sys::decodedName(line.trimmed());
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
    try {
        struct stat info {};
        if (FolderEntry::locate(target).statInto(info)) {
            return;
        }
        const QByteArray bytes = contentsOf(source);
        Replacement placing = Replacement::of(target, false);
        RawFile copy = placing.newFile();
        copy.writeAt(0, bytes.constData(), bytes.size());
        placing.commitIfFree(copy);
        copy.close();
    } catch (const RuntimeError&) {
        // Left out: the program that needs it reports it missing.
    }
}

}  // namespace

QString programDirectoryOf(const QString& programFolder, const QString& userFolder) {
    const QString marker = pathIn(programFolder, QString::fromUtf16(kInstalledMarker));
    if (kindOf(marker) == NameKind::Missing) {
        return programFolder;
    }
    if (userFolder.isEmpty()) {
        throw RuntimeError(ErrorCode::PathNotFound, QStringLiteral("~/.local/share/fileprograms"));
    }
    makeFolders(userFolder);
    for (const QString& sample : samplePaths(marker)) {
        copyIfMissing(sample.startsWith(u'/') ? sample : pathIn(programFolder, sample),
                      pathIn(userFolder, fileNameOf(sample)));
    }
    return userFolder;
}

QString userProgramFolder() {
    // Where the desktop keeps users' data: XDG_DATA_HOME when it is a full path, otherwise
    // ~/.local/share, with the home folder found as for "C:\" (never "/" for an unset HOME).
    QString data = sys::decodedName(qgetenv("XDG_DATA_HOME"));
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
