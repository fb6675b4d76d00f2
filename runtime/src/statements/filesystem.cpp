#include "rt/filesystem.h"

#include "rt/detail/files/folder_entry.h"
#include "rt/detail/files/host_lookup.h"
#include "rt/detail/files/raw_file.h"
#include "rt/detail/files/replacement.h"
#include "rt/detail/files/syscalls.h"
#include "rt/detail/files/system_error.h"
#include "rt/detail/statements/file_table.h"
#include "rt/error.h"
#include "rt/paths.h"

#include <sys/stat.h>
#include <cerrno>

namespace rt {

namespace {

// The file that `path` names, held while it is worked on (RawFile::hold); error 53 where there is
// none.
RawFile held(FolderEntry& entry) {
    std::optional<RawFile> file = RawFile::hold(entry);
    if (!file) {
        throwSystemError(ENOENT, entry.path);
    }
    return std::move(*file);
}

}  // namespace

qint64 fileLength(const QString& path) {
    const FolderEntry entry = FolderEntry::locate(hostPath(path));
    struct stat info {};
    if (!entry.statInto(info)) {
        throwSystemError(ENOENT, entry.path);
    }
    return info.st_size;
}

qint64 length(qint16 number) {
    return files().file(number, ~0).data().size();
}

QString existingName(const QString& path) {
    const QString file = hostPath(path);
    struct stat info {};
    try {
        if (!FolderEntry::locate(file).statInto(info) || S_ISDIR(info.st_mode)) {
            return {};
        }
    } catch (const RuntimeError& error) {
        // A path whose folder is missing names no file; a link of another user is refused.
        if (error.code() != ErrorCode::PathNotFound && error.code() != ErrorCode::FileNotFound) {
            throw;
        }
        return {};
    }
    return fileNameOf(file);
}

void remove(const QString& path) {
    const FolderEntry name = FolderEntry::locate(hostPath(path), FolderEntry::LastLink::Kept);
    struct stat info {};
    if (!name.statInto(info)) {
        throwSystemError(ENOENT, name.path);
    }
    // A link goes itself, never what it points to; a file goes while no other program writes it.
    std::optional<RawFile> file;
    if (!S_ISLNK(info.st_mode)) {
        FolderEntry holding = name;
        file.emplace(held(holding));
        struct stat now {};
        const struct stat taken = file->status();
        if (!name.statInto(now) || now.st_ino != taken.st_ino || now.st_dev != taken.st_dev) {
            throw RuntimeError(ErrorCode::PermissionDenied, name.path);
        }
    }
    if (const int removed = sys::removeAt(name.folderFd(), name.name, name.path); removed < 0) {
        throwSystemError(-removed, name.path);
    }
}

void copyReplacing(const QString& source, const QString& target) {
    FolderEntry from = FolderEntry::locate(hostPath(source));
    // Neither file is another program's to write while the copy is made and takes its place.
    RawFile input = held(from);
    Replacement replacement = Replacement::of(hostPath(target), false);
    RawFile copy = replacement.newFile();
    input.copyWholeInto(copy);
    replacement.commit(copy);
    copy.close();
}

void moveReplacing(const QString& from, const QString& to) {
    FolderEntry source = FolderEntry::locate(hostPath(from));
    RawFile moving = held(source);
    Replacement replacement = Replacement::of(hostPath(to), false);
    replacement.commitMove(moving, source);
}

}  // namespace rt
