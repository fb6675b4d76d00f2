#include "rt/detail/files/syscalls.h"

#include "rt/detail/files/host_lookup.h"
#include "rt/detail/files/system_error.h"
#include "rt/error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace rt::sys {

namespace {

FaultHook& hook() {
    static FaultHook installed;
    return installed;
}

Observer& observer() {
    static Observer installed;
    return installed;
}

bool observing() {
    return static_cast<bool>(observer());
}

void tell(const Change& change) {
    observer()(change);
}

FileId idOfStat(const struct stat& info) {
    return {info.st_dev, info.st_ino};
}

// The file a name stands for, without following a last symbolic link.
FileId idOfName(const QByteArray& name) {
    struct stat info {};
    return ::lstat(name.constData(), &info) == 0 ? idOfStat(info) : FileId{};
}

// The folder that holds `name`, and the name in it.
struct Place {
    FileId folder;
    QByteArray name;
};
Place placeOf(const QByteArray& name) {
    const qsizetype slash = name.lastIndexOf('/');
    QByteArray folder = slash < 0 ? QByteArray(".") : name.left(std::max<qsizetype>(slash, 1));
    struct stat info {};
    FileId id = ::stat(folder.constData(), &info) == 0 ? idOfStat(info) : FileId{};
    return {id, name.mid(slash + 1)};
}

Change nameChange(Change::Kind kind, FileId file, const QByteArray& name) {
    Place place = placeOf(name);
    Change change(kind);
    change.file = file;
    change.folder = place.folder;
    change.name = place.name;
    return change;
}

}  // namespace

void setFaultHook(FaultHook newHook) {
    hook() = std::move(newHook);
}

int injectedFault(Op op, const QString& path) {
    return hook() ? hook()(op, path) : 0;
}

void setObserver(Observer newObserver) {
    observer() = std::move(newObserver);
}

FileId idOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? idOfStat(info) : FileId{};
}

int open(const QByteArray& name, int flags, mode_t mode) {
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    const bool mayCreate = (flags & O_CREAT) != 0 && !unnamed;
    const bool existed =
        observing() && mayCreate && (flags & O_EXCL) == 0 && idOfName(name) != FileId{};
    const int fd = ::open(name.constData(), flags, mode);
    if (fd >= 0 && observing()) {
        if (unnamed) {
            Change change(Change::Kind::CreateUnnamed);
            change.file = idOf(fd);
            change.folder = idOfName(name);
            tell(change);
        } else if (mayCreate && !existed) {
            tell(nameChange(Change::Kind::Create, idOf(fd), name));
        }
    }
    return fd;
}

int makeTemporary(QByteArray& pattern) {
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0 && observing()) {
        tell(nameChange(Change::Kind::Create, idOf(fd), pattern));
    }
    return fd;
}

ssize_t writeAt(int fd, const char* from, size_t count, off_t offset) {
    const ssize_t put = ::pwrite(fd, from, count, offset);
    if (put > 0 && observing()) {
        Change change(Change::Kind::Write);
        change.file = idOf(fd);
        change.offset = offset;
        // An appending file writes at its end, wherever the offset points.
        struct stat info {};
        if ((::fcntl(fd, F_GETFL) & O_APPEND) != 0 && ::fstat(fd, &info) == 0) {
            change.offset = info.st_size - put;
        }
        change.bytes = QByteArray(from, put);
        tell(change);
    }
    return put;
}

ssize_t copyRange(int from, loff_t* fromOffset, int to, loff_t* toOffset, size_t count) {
    const ssize_t copied = ::copy_file_range(from, fromOffset, to, toOffset, count, 0);
    if (copied > 0 && observing()) {
        Change change(Change::Kind::Write);
        change.file = idOf(to);
        change.offset = *toOffset - copied;
        change.bytes.resize(copied);
        change.bytes.resize(
            ::pread(to, change.bytes.data(), static_cast<size_t>(copied), change.offset));
        tell(change);
    }
    return copied;
}

int truncate(int fd, off_t length) {
    const int done = ::ftruncate(fd, length);
    if (done == 0 && observing()) {
        Change change(Change::Kind::Truncate);
        change.file = idOf(fd);
        change.offset = length;
        tell(change);
    }
    return done;
}

int syncData(int fd) {
    const int done = ::fdatasync(fd);
    if (done == 0 && observing()) {
        Change change(Change::Kind::SyncData);
        change.file = idOf(fd);
        tell(change);
    }
    return done;
}

int linkOpenFile(int fd, const QByteArray& name) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int done =
        ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
    if (done == 0 && observing()) {
        tell(nameChange(Change::Kind::Link, idOf(fd), name));
    }
    return done;
}

int unlink(const QByteArray& name) {
    const FileId file = observing() ? idOfName(name) : FileId{};
    const int done = ::unlink(name.constData());
    if (done == 0 && observing()) {
        tell(nameChange(Change::Kind::Remove, file, name));
    }
    return done;
}

namespace {

void tellRename(FileId file, const QByteArray& from, const QByteArray& to) {
    Change change = nameChange(Change::Kind::Rename, file, from);
    Place target = placeOf(to);
    change.toFolder = target.folder;
    change.toName = target.name;
    tell(change);
}

}  // namespace

void rename(const QString& from, const QString& to) {
    if (int injected = injectedFault(Op::Rename, to)) {
        throwSystemError(injected, to);
    }
    const QByteArray source = encodedName(from);
    const QByteArray target = encodedName(to);
    const FileId file = observing() ? idOfName(source) : FileId{};
    if (::rename(source.constData(), target.constData()) != 0) {
        throwSystemError(errno, to);
    }
    if (observing()) {
        tellRename(file, source, target);
    }
    syncFolderOf(to);
}

bool renameIfFree(const QString& from, const QString& to) {
    if (int injected = injectedFault(Op::Rename, to)) {
        throwSystemError(injected, to);
    }
    QByteArray source = encodedName(from);
    QByteArray target = encodedName(to);
    const FileId file = observing() ? idOfName(source) : FileId{};
    int done =
        ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (done == 0 && observing()) {
        tellRename(file, source, target);
    }
    // A file system that cannot refuse to replace (NFS, for one) can still refuse a new link.
    if (done != 0 && errno == EINVAL) {
        done = ::link(source.constData(), target.constData());
        if (done == 0) {
            if (observing()) {
                tell(nameChange(Change::Kind::Link, file, target));
            }
            sys::unlink(source);
        }
    }
    if (done != 0) {
        if (errno == EEXIST) {
            return false;
        }
        throwSystemError(errno, to);
    }
    syncFolderOf(to);
    return true;
}

void remove(const QString& path) {
    if (int injected = injectedFault(Op::Remove, path)) {
        throwSystemError(injected, path);
    }
    if (sys::unlink(encodedName(path)) != 0) {
        throwSystemError(errno, path);
    }
}

void syncFolderOf(const QString& path) {
    QString folder = folderOf(path);
    const int injected = injectedFault(Op::SyncFolder, folder);
    if (injected == kSkip) {
        return;
    }
    if (injected != 0) {
        throwSystemError(injected, folder);
    }
    int fd = ::open(encodedName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throwSystemError(errno, folder);
    }
    int synced = ::fsync(fd);
    int error = errno;
    if (observing() && synced == 0) {
        Change change(Change::Kind::SyncFolder);
        change.folder = idOf(fd);
        tell(change);
    }
    ::close(fd);
    // Some file systems keep no folders of their own to sync (EINVAL): nothing to wait for.
    if (synced != 0 && error != EINVAL) {
        throwSystemError(error, folder);
    }
}

bool lockExclusive(int fd, const QString& path) {
    int error = injectedFault(Op::Lock, path);
    if (error == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
    }
    switch (error) {
        case 0:
            return true;
        case EWOULDBLOCK:
            return false;
        case ENOLCK:
        case EOPNOTSUPP:
        case ENOSYS:
            return true;
        default:
            throwSystemError(error, path);
    }
}

void unlock(int fd) {
    ::flock(fd, LOCK_UN);
}

bool changeOwner(int fd, uid_t owner, gid_t group, const QString& path) {
    int error = injectedFault(Op::Chown, path);
    if (error == 0 && ::fchown(fd, owner, group) != 0) {
        error = errno;
    }
    if (error == EPERM) {
        return false;
    }
    if (error != 0) {
        throwSystemError(error, path);
    }
    return true;
}

void handlerReturned() {
    if (observing()) {
        tell(Change(Change::Kind::HandlerReturned));
    }
}

}  // namespace rt::sys
