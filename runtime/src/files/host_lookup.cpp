/*
 * Makes host paths absolute, splits and joins them, and asks the system what a path names or has
 * it make the folders. folderOf and makeFolders build on absolutePath, which cleans the text
 * without resolving links.
 */
#include "rt/detail/files/host_lookup.h"

#include "rt/detail/files/host_name.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rt {

QString currentFolder() {
    QByteArray buffer(256, Qt::Uninitialized);
    while (::getcwd(buffer.data(), static_cast<size_t>(buffer.size())) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    return sys::decodedName(buffer.constData());
}

QString absolutePath(const QString& path) {
    if (path.startsWith(u'/')) {
        return QDir::cleanPath(path);
    }
    const QString current = currentFolder();
    // Without a current folder a relative path stays relative, so folderOf can meet "a.txt"
    // without a slash and answers ".".
    return QDir::cleanPath(current.isEmpty() ? path : current + u'/' + path);
}

QString folderOf(const QString& path) {
    const QString absolute = absolutePath(path);
    const qsizetype slash = absolute.lastIndexOf(u'/');
    if (slash < 0) {
        return QStringLiteral(".");
    }
    return slash == 0 ? QStringLiteral("/") : absolute.left(slash);
}

QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString pathIn(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// stat follows links, so a dangling link is Missing, as is a path that fails for any other reason.
NameKind kindOf(const QString& path) {
    struct stat info {};
    if (::stat(sys::encodedName(path).constData(), &info) != 0) {
        return NameKind::Missing;
    }
    return S_ISDIR(info.st_mode) ? NameKind::Folder : NameKind::File;
}

bool makeFolders(const QString& path) {
    const QByteArray folder = sys::encodedName(absolutePath(path));
    // For "/a/b" this makes "/a", then "/a/b"; the search starts at 1 to skip the leading slash.
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash < 0) {
            break;
        }
    }
    // EEXIST is also the answer where a plain file has the name, so the result is checked.
    return kindOf(path) == NameKind::Folder;
}

}  // namespace rt
