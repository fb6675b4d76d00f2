#include "rt/detail/files/in_place_rewrite.h"

#include "rt/detail/files/syscalls.h"
#include "rt/detail/files/system_error.h"
#include "rt/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rt {

namespace {

FolderEntry oldContentOf(const FolderEntry& entry, ino_t inode) {
    FolderEntry copy = entry;
    copy.name = entry.name + kOldContentInfix + QByteArray::number(static_cast<quint64>(inode));
    return copy;
}

// Syncs the folder of `entry`, a name that is there.
void syncFolderOf(const FolderEntry& entry) {
    if (const int synced = sys::syncFolder(entry.folderFd(), entry.name, entry.folderPath);
        synced < 0) {
        throwSystemError(-synced, entry.path);
    }
}

// Removes the copy of the old content of `target`, the file `inode`, and syncs their folder.
void removeCopyOf(const FolderEntry& target, ino_t inode) {
    const FolderEntry copy = oldContentOf(target, inode);
    if (const int removed = sys::removeAt(copy.folderFd(), copy.name, copy.path); removed < 0) {
        throwSystemError(-removed, copy.path);
    }
    syncFolderOf(target);
}

}  // namespace

void rewriteInPlace(const FolderEntry& target, RawFile& file, RawFile& content) {
    const ino_t inode = file.status().st_ino;
    const FolderEntry copyName = oldContentOf(target, inode);
    // Only this user may read the copy: it is no one else's to put back.
    RawFile copy = RawFile::createBeside(target, 0600);
    file.copyWholeInto(copy);
    copy.sync();
    int named = 0;
    if (const FolderEntry* own = copy.ownName()) {
        named = sys::renameAt(own->folderFd(), own->name, copyName.folderFd(), copyName.name,
                              RENAME_NOREPLACE, target.path);
        if (named == 0) {
            copy.placed();
        }
    } else {
        named = sys::linkAt(copy.descriptor(), copyName.folderFd(), copyName.name, target.path);
    }
    if (named < 0) {
        // A copy of another that cannot be put back stands in the way.
        throwSystemError(-named == EEXIST ? EACCES : -named, target.path);
    }
    // A failure from here on puts the old content back at once, as the report says it stays.
    try {
        syncFolderOf(copyName);
        content.copyWholeInto(file);
        file.sync();
        removeCopyOf(target, inode);
    } catch (...) {
        try {
            putBack(target, file, copy);
        } catch (const RuntimeError&) {
            // The copy stays, for the next open to put back; the first failure is the report.
        }
        throw;
    }
}

std::optional<RawFile> leftOldContent(const FolderEntry& entry, ino_t inode) {
    FolderEntry copyName = oldContentOf(entry, inode);
    struct stat info {};
    if (!copyName.statInto(info)) {
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode) || (info.st_uid != ::geteuid() && info.st_uid != 0)) {
        throw RuntimeError(ErrorCode::PermissionDenied, entry.path);
    }
    return RawFile::read(copyName);
}

void putBack(const FolderEntry& entry, RawFile& file, RawFile& oldContent) {
    oldContent.copyWholeInto(file);
    file.sync();
    removeCopyOf(entry, file.status().st_ino);
}

}  // namespace rt
