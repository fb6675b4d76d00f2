#include "rt/detail/files/replacement.h"

#include "rt/detail/files/file_attributes.h"
#include "rt/detail/files/in_place_rewrite.h"
#include "rt/detail/files/syscalls.h"
#include "rt/detail/files/system_error.h"
#include "rt/error.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace rt {

namespace {

void throwIfFailed(int result, const QString& path) {
    if (result < 0) {
        throwSystemError(-result, path);
    }
}

// Whether a program holds the open file `fd` for writing now.
bool heldByAWriter(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

Replacement Replacement::of(const QString& path, bool mustBeWritable) {
    FolderEntry target = FolderEntry::locate(path);
    std::optional<RawFile> old = RawFile::hold(target);
    if (old && mustBeWritable && !old->writable()) {
        throwSystemError(EACCES, path);
    }
    return {std::move(target), std::move(old)};
}

RawFile Replacement::newFile() {
    return RawFile::createBeside(target_);
}

void Replacement::adopt(RawFile& file) {
    if (!old_) {
        if (file.ownName() != nullptr) {
            takeCreateMode(file);
        }
        return;
    }
    if (!takeAttributes(file, *old_)) {
        if (!old_->writable()) {
            throwSystemError(EACCES, target_.path);
        }
        inPlace_ = true;
    }
}

void Replacement::commit(RawFile& content) {
    adopt(content);
    if (inPlace_) {
        rewriteInPlace(target_, *old_, content);
        old_.reset();
        return;
    }
    // On disk before it takes the old file's place, or a crash could leave neither; one made
    // under the name since the start is held as well.
    content.sync();
    std::optional<RawFile> madeSince = old_ ? std::nullopt : RawFile::hold(target_);
    place(content, true);
    old_.reset();
}

void Replacement::commitMove(RawFile& content, const FolderEntry& from) {
    adopt(content);
    if (inPlace_) {
        rewriteInPlace(target_, *old_, content);
        old_.reset();
        throwIfFailed(sys::removeAt(from.folderFd(), from.name, from.path), from.path);
        return;
    }
    content.sync();
    // The name moved must still be the file held and synced.
    struct stat named {};
    const struct stat held = content.status();
    if (!from.statInto(named) || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
        throwSystemError(ENOENT, from.path);
    }
    removeLeftCopiesOf(target_);
    const int moved = sys::renameAt(from.folderFd(), from.name, target_.folderFd(), target_.name, 0,
                                    target_.path);
    if (moved == -EXDEV) {
        // Onto another file system (a file its owner linked there), as mv moves: a copy made
        // beside the target takes its place, and only then does the moved name go.
        RawFile copy = newFile();
        content.copyWholeInto(copy);
        commit(copy);
        copy.close();
        throwIfFailed(sys::removeAt(from.folderFd(), from.name, from.path), from.path);
        return;
    }
    throwIfFailed(moved, target_.path);
    syncTargetFolder();
    old_.reset();
}

bool Replacement::commitIfFree(RawFile& content) {
    adopt(content);
    content.sync();
    return place(content, false);
}

bool Replacement::place(RawFile& file, bool overExisting) {
    removeLeftCopiesOf(target_);
    const int folder = target_.folderFd();
    int placed = 0;
    if (const FolderEntry* own = file.ownName()) {
        placed = sys::renameAt(own->folderFd(), own->name, folder, target_.name,
                               overExisting ? 0 : RENAME_NOREPLACE, target_.path);
        if (placed == 0) {
            file.placed();
        }
        // A file system that cannot refuse to replace (NFS, for one) can still refuse a new
        // link; the file's own name then goes with its handle.
        if (placed == -EINVAL && !overExisting) {
            placed = sys::linkAt(file.descriptor(), folder, target_.name, target_.path);
        }
    } else if (!overExisting) {
        placed = sys::linkAt(file.descriptor(), folder, target_.name, target_.path);
    } else {
        // An unnamed file gets a name beside the target only for the moment of the rename.
        QByteArray name;
        do {
            name = RawFile::besideName(target_.name);
            placed = sys::linkAt(file.descriptor(), folder, name, target_.path);
        } while (placed == -EEXIST);
        throwIfFailed(placed, target_.path);
        placed = sys::renameAt(folder, name, folder, target_.name, 0, target_.path);
        if (placed < 0) {
            sys::removeAt(folder, name, target_.path);
        }
    }
    if (placed == -EEXIST && !overExisting) {
        return false;
    }
    throwIfFailed(placed, target_.path);
    syncTargetFolder();
    return true;
}

void Replacement::syncTargetFolder() const {
    throwIfFailed(sys::syncFolder(target_.folderFd(), target_.name, target_.folderPath),
                  target_.path);
}

void removeLeftCopiesOf(const FolderEntry& target) {
    const int listing = ::openat(target.folderFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* names = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (names == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;
    }
    const QByteArray replacing = target.name + RawFile::kBesideInfix;
    const QByteArray oldContent = target.name + kOldContentInfix;
    struct stat current {};
    const QByteArray currentCopy =
        target.statInto(current)
            ? oldContent + QByteArray::number(static_cast<quint64>(current.st_ino))
            : QByteArray();
    while (const dirent* name = ::readdir(names)) {
        const QByteArray left(name->d_name);
        // The copy of the current file's old content is for its next open to put back.
        if (!(left.startsWith(replacing) || left.startsWith(oldContent)) || left == currentCopy) {
            continue;
        }
        const Descriptor fd(::openat(target.folderFd(), left.constData(),
                                     O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat kind {};
        // Its maker let go of it by ending: the lock goes with the process.
        if (fd.valid() && ::fstat(fd.get(), &kind) == 0 && S_ISREG(kind.st_mode) &&
            !heldByAWriter(fd.get())) {
            // What stays is a copy no one needs; the replace itself goes on.
            sys::removeAt(target.folderFd(), left, target.path);
        }
    }
    ::closedir(names);
}

}  // namespace rt
