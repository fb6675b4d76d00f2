#pragma once

#include "rt/detail/files/descriptor.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

#include <memory>

namespace rt {

// Where a file is: a name in an open folder. A path is walked one name at a time, and a symbolic
// link on the way is followed only where it belongs to the user running the program or to root,
// so that no link another user planted in a folder they may write leads a program elsewhere.
// Every step after the walk is taken relative to the open folder, never by the path again.
struct FolderEntry {
    enum class LastLink {
        // The entry is what the user's own links lead to: never a link.
        Followed,
        // The entry may be the user's own link itself, as for its removal.
        Kept,
    };

    // The entry that `path` names, the user's own links followed: error 70 at a link of another
    // user, 76 where a folder on the way is missing, 75 after more links than the system itself
    // would follow. The name may be missing.
    static FolderEntry locate(const QString& path, LastLink last = LastLink::Followed);

    [[nodiscard]] int folderFd() const { return folder->get(); }
    // lstat of the entry: false, and `info` untouched, where there is no such name.
    bool statInto(struct stat& info) const;

    // Open for reading where the user may read the folder, otherwise for names only: such a
    // folder is made durable with its whole file system (sys::syncFolder).
    std::shared_ptr<const Descriptor> folder;
    QByteArray name;
    // The path as the user's program gave it: what reports name.
    QString path;
    // The folder's own path, where the links led.
    QString folderPath;
};

}  // namespace rt
