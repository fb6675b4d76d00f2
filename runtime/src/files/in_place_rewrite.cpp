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

void syncFolderOf(const FolderEntry& entry) {
    if (const int synced = sys::syncFolder(entry.folderFd(), entry.folderPath); synced < 0) {
        throwSystemError(-synced, entry.path);
    }
}

void removeCopy(const FolderEntry& copy) {
    if (const int removed = sys::removeAt(copy.folderFd(), copy.name, copy.path); removed < 0) {
        throwSystemError(-removed, copy.path);
    }
    syncFolderOf(copy);
}

}  // namespace

void rewriteInPlace(const FolderEntry& target, RawFile& file, RawFile& content) {
    const FolderEntry copyName = oldContentOf(target, file.status().st_ino);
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
        removeCopy(copyName);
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
    removeCopy(oldContentOf(entry, file.status().st_ino));
}

}  // namespace rt
