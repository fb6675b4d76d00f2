#pragma once

#include <QString>

// What the runtime looks up about host paths, by their bytes (host_name.h): Qt's QFileInfo, QDir
// and QDirIterator would look up a name that is not UTF-8 by other bytes, or not at all.
namespace rt {

// The current directory; empty where the system cannot name it.
QString currentFolder();
// `path` made absolute against the current directory, "." and ".." taken out as written.
QString absolutePath(const QString& path);
// The folder that holds `path`, as an absolute path.
QString folderOf(const QString& path);
// The last name of `path`.
QString fileNameOf(const QString& path);
// `name` in `folder`.
QString pathIn(const QString& folder, const QString& name);

// What a path names, its symbolic links followed. A file is anything there but a folder: a named
// pipe or a device too.
enum class NameKind { Missing, Folder, File };
NameKind kindOf(const QString& path);

// Makes `path` a folder, with each folder above it that is missing; false where it is none then.
bool makeFolders(const QString& path);

}  // namespace rt
