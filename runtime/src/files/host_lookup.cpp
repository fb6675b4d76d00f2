#include "rt/detail/files/host_lookup.h"

#include "rt/detail/files/host_name.h"

#include <QDir>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

NameKind kindOf(const QString& path) {
    struct stat info {};
    if (::stat(sys::encodedName(path).constData(), &info) != 0) {
        return NameKind::Missing;
    }
    return S_ISDIR(info.st_mode) ? NameKind::Folder : NameKind::File;
}

std::optional<QString> linkTarget(const QString& path) {
    const QByteArray name = sys::encodedName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return std::nullopt;
    }
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length =
            ::readlink(name.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0) {
            return std::nullopt;
        }
        if (length < target.size()) {
            target.truncate(length);
            break;
        }
        target.resize(target.size() * 2);
    }
    const QString pointed = sys::decodedName(target);
    return QDir::cleanPath(pointed.startsWith(u'/') ? pointed : pathIn(folderOf(path), pointed));
}

QStringList namesIn(const QString& folder) {
    QStringList names;
    DIR* entries = ::opendir(sys::encodedName(folder).constData());
    if (entries == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.append(sys::decodedName(entry->d_name));
        }
    }
    ::closedir(entries);
    return names;
}

bool makeFolders(const QString& path) {
    const QByteArray folder = sys::encodedName(absolutePath(path));
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash < 0) {
            break;
        }
    }
    return kindOf(path) == NameKind::Folder;
}

}  // namespace rt
