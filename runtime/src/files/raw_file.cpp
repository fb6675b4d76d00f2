#include "rt/detail/files/raw_file.h"

#include "rt/detail/files/in_place_rewrite.h"
#include "rt/detail/files/syscalls.h"
#include "rt/detail/files/system_error.h"
#include "rt/error.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

namespace rt {

namespace {

// Whether the entry still names the file of `info`: a file removed or replaced between the open
// and the lock is not the one to work on.
bool stillNamed(const FolderEntry& entry, const struct stat& info) {
    struct stat named {};
    return entry.statInto(named) && named.st_dev == info.st_dev && named.st_ino == info.st_ino;
}

// How often a name that another program keeps replacing is opened again.
constexpr int kOpenAttempts = 10;

}  // namespace

std::optional<RawFile> RawFile::openEntry(FolderEntry& entry, int flags, bool create, short lock) {
    // Nothing waits in open: not a pipe without a writer, not a device. Never through a link.
    flags |= O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const bool writable = (flags & O_ACCMODE) != O_RDONLY;
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        if (attempt > 1) {
            entry = FolderEntry::locate(entry.path);
        }
        int fd = sys::openAt(entry.folderFd(), entry.name, flags, 0, entry.path);
        bool created = false;
        if (fd == -ENOENT && create) {
            fd = sys::openAt(entry.folderFd(), entry.name, flags | O_CREAT | O_EXCL, 0666,
                             entry.path);
            created = fd >= 0;
        }
        // A link, or a file, put in the name's place since the walk.
        if (fd == -ELOOP || (fd == -EEXIST && create)) {
            continue;
        }
        if (fd == -ENOENT && !create) {
            return std::nullopt;
        }
        // A file that may be created is missing only when its folder is.
        if (fd == -ENOENT) {
            throw RuntimeError(ErrorCode::PathNotFound, entry.path, ENOENT);
        }
        if (fd < 0) {
            throwSystemError(-fd, entry.path);
        }
        RawFile file(fd, entry.path, writable);
        const struct stat info = file.status();
        try {
            if (!file.settle(entry, info, lock)) {
                continue;
            }
        } catch (...) {
            // An open that fails changes nothing: a file it made goes again.
            if (created && stillNamed(entry, info)) {
                sys::removeAt(entry.folderFd(), entry.name, entry.path);
            }
            throw;
        }
        if (created) {
            file.createdAt_ = entry;
        }
        return file;
    }
    throw RuntimeError(ErrorCode::PermissionDenied, entry.path);
}

bool RawFile::settle(const FolderEntry& entry, const struct stat& info, short lock) {
    if (S_ISDIR(info.st_mode)) {
        throwSystemError(EISDIR, entry.path);
    }
    if (!S_ISREG(info.st_mode)) {
        throw RuntimeError(ErrorCode::PathFileAccess, entry.path);
    }
    // Writes go where they are put until the file is settled, as a put-back needs them to.
    const int flags = ::fcntl(fd_.get(), F_GETFL);
    ::fcntl(fd_.get(), F_SETFL, flags & ~(O_NONBLOCK | O_APPEND));
    // Only a writer puts back what a rewrite in place left: any other open makes one first.
    if (lock != F_WRLCK && leftOldContent(entry, info.st_ino)) {
        putBackAsAWriter(entry);
    }
    if (lock != F_UNLCK) {
        this->lock(lock);
        if (!stillNamed(entry, info)) {
            return false;
        }
    }
    if (lock == F_WRLCK) {
        if (std::optional<RawFile> old = leftOldContent(entry, info.st_ino)) {
            putBack(entry, *this, *old);
        }
    }
    ::fcntl(fd_.get(), F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

void RawFile::putBackAsAWriter(const FolderEntry& entry) {
    FolderEntry writing = entry;
    try {
        openEntry(writing, O_RDWR, false, F_WRLCK);
    } catch (const RuntimeError& error) {
        // A rewrite under way, whose program holds the file: the copy is no leftover.
        if (error.systemError() != EWOULDBLOCK) {
            throw;
        }
    }
}

RawFile RawFile::open(const QString& path, Access access, Create create) {
    FolderEntry entry = FolderEntry::locate(path);
    int flags = access == Access::Read ? O_RDONLY : O_RDWR;
    flags |= access == Access::Append ? O_APPEND : 0;
    std::optional<RawFile> file = openEntry(entry, flags, create == Create::IfMissing,
                                            access == Access::Read ? F_UNLCK : F_WRLCK);
    if (!file) {
        throwSystemError(ENOENT, path);
    }
    return std::move(*file);
}

std::optional<RawFile> RawFile::hold(FolderEntry& entry) {
    // Which lock is only a choice: what decides, the open, is made on the file itself.
    const bool mayWrite = ::faccessat(entry.folderFd(), entry.name.constData(), W_OK,
                                      AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
    return mayWrite ? openEntry(entry, O_RDWR, false, F_WRLCK)
                    : openEntry(entry, O_RDONLY, false, F_RDLCK);
}

std::optional<RawFile> RawFile::read(FolderEntry& entry) {
    return openEntry(entry, O_RDONLY, false, F_UNLCK);
}

QByteArray RawFile::besideName(const QByteArray& target) {
    return target + kBesideInfix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

RawFile RawFile::createBeside(const FolderEntry& beside, mode_t mode) {
    const int fd = sys::openAt(beside.folderFd(), QByteArrayLiteral("."),
                               O_TMPFILE | O_RDWR | O_CLOEXEC, mode, beside.path);
    if (fd >= 0) {
        RawFile file(fd, beside.path, true);
        file.lock(F_WRLCK);
        return file;
    }
    if (fd != -EOPNOTSUPP && fd != -EISDIR && fd != -EINVAL) {
        throwSystemError(-fd, beside.path);
    }
    // A file system without unnamed files gets a named one.
    FolderEntry own = beside;
    for (;;) {
        own.name = besideName(beside.name);
        const int named = sys::openAt(beside.folderFd(), own.name,
                                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                      mode & 0600, beside.path);
        if (named == -EEXIST) {
            continue;
        }
        if (named < 0) {
            throwSystemError(-named, beside.path);
        }
        RawFile file(named, beside.path, true);
        file.ownName_ = std::move(own);
        // Held while it is made and named, so that no other replace takes it for a left copy.
        file.lock(F_WRLCK);
        return file;
    }
}

void RawFile::lock(short type) {
    const int locked = sys::lock(fd_.get(), type, path_);
    switch (-locked) {
        case 0:
        // A file system that keeps no locks has none to take.
        case ENOLCK:
        case EOPNOTSUPP:
        case ENOSYS:
        case EINVAL:
            return;
        // Never waited for: the program that holds it may hold it for as long as it runs.
        case EAGAIN:
        case EACCES:
            throw RuntimeError(ErrorCode::PermissionDenied, path_, EWOULDBLOCK);
        default:
            throwSystemError(-locked, path_);
    }
}

qint64 RawFile::readAt(qint64 offset, char* into, qint64 count) {
    qint64 done = 0;
    while (done < count) {
        const ssize_t got = sys::readAt(fd_.get(), into + done, static_cast<size_t>(count - done),
                                        offset + done, path_);
        if (got < 0) {
            throwSystemError(static_cast<int>(-got), path_);
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

void RawFile::writeAt(qint64 offset, const char* from, qint64 count) {
    qint64 done = 0;
    while (done < count) {
        const ssize_t put = sys::writeAt(fd_.get(), from + done, static_cast<size_t>(count - done),
                                         offset + done, path_);
        if (put < 0) {
            throwSystemError(static_cast<int>(-put), path_);
        }
        unsynced_ = true;
        done += put;
    }
}

qint64 RawFile::copyInto(RawFile& target, qint64 offset, qint64 count) {
    const ssize_t copied = sys::copyRange(fd_.get(), target.fd_.get(), static_cast<size_t>(count),
                                          offset, path_, target.path_);
    if (copied >= 0) {
        target.unsynced_ = target.unsynced_ || copied > 0;
        return copied;
    }
    const int error = static_cast<int>(-copied);
    if (error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        return 0;
    }
    throwSystemError(error, target.path_);
}

void RawFile::copyWholeInto(RawFile& target) {
    constexpr qint64 kBlock = 1 << 20;
    std::unique_ptr<char[]> block;
    bool inSystem = true;
    for (qint64 offset = 0;;) {
        qint64 got = inSystem ? copyInto(target, offset, kBlock) : 0;
        if (got == 0) {
            // The end, or files the system cannot copy between: through memory from here on.
            inSystem = false;
            if (!block) {
                block = std::make_unique_for_overwrite<char[]>(kBlock);
            }
            got = readAt(offset, block.get(), kBlock);
            if (got == 0) {
                if (target.size() > offset) {
                    target.truncate(offset);
                }
                return;
            }
            target.writeAt(offset, block.get(), got);
        }
        // The disk writes one block while the next is copied.
        target.startWriteback(offset, got);
        offset += got;
    }
}

qint64 RawFile::size() const {
    return status().st_size;
}

struct stat RawFile::status() const {
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) {
        throwSystemError(errno, path_);
    }
    return info;
}

void RawFile::truncate(qint64 length) {
    if (const int done = sys::truncate(fd_.get(), length, path_); done < 0) {
        throwSystemError(-done, path_);
    }
    unsynced_ = true;
}

void RawFile::sync() {
    if (const int done = sys::sync(fd_.get(), path_); done < 0) {
        throwSystemError(-done, path_);
    }
    unsynced_ = false;
}

bool RawFile::isNamed() const {
    return status().st_nlink > 0;
}

void RawFile::unlock() {
    if (const int done = sys::lock(fd_.get(), F_UNLCK, path_); done < 0) {
        throwSystemError(-done, path_);
    }
}

void RawFile::startWriteback(qint64 offset, qint64 count) {
    ::sync_file_range(fd_.get(), offset, count, SYNC_FILE_RANGE_WRITE);
}

void RawFile::removeOwnName() {
    if (ownName_) {
        sys::removeAt(ownName_->folderFd(), ownName_->name, path_);
        ownName_.reset();
    }
}

void RawFile::discard() noexcept {
    if (fd_.valid()) {
        removeOwnName();
        fd_.reset();
    }
}

void RawFile::close() {
    if (!fd_.valid()) {
        return;
    }
    removeOwnName();
    if (::close(fd_.release()) != 0 && errno != EINTR) {
        throwSystemError(errno, path_);
    }
}

}  // namespace rt
