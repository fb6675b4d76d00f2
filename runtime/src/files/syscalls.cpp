/*
 * Wraps the system calls of the file layer so that they can be made to fail on request and their
 * successful changes can be watched. A wrapper first asks injectedFault and, given an error
 * number, returns it negated without making the call; otherwise the call goes through
 * retryInterrupted. Where it succeeded and an observer is set, the wrapper describes the change by
 * device and inode numbers and passes it on. The hook and the observer are process-wide and shared
 * by all the wrappers. Reads and locks can be made to fail too, but tell the observer nothing.
 */
#include "rt/detail/files/syscalls.h"

#include "rt/detail/files/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

namespace rt::sys {

namespace {

// A local static is built at first use, so the hook can be set or asked even while other static
// objects are still being initialised.
FaultHook& hook() {
    static FaultHook installed;
    return installed;
}

Observer& observer() {
    static Observer installed;
    return installed;
}

// Besides guarding tell, this spares the extra fstat calls that describe a change when nobody
// listens.
bool observing() {
    return static_cast<bool>(observer());
}

// Needs an observer to be set, so callers test observing() first.
void tell(const Change& change) {
    observer()(change);
}

// The file that `name` stands for in `folder`, not following a last symbolic link.
FileId idOfName(int folder, const QByteArray& name) {
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
               ? FileId{info.st_dev, info.st_ino}
               : FileId{};
}

// Takes the file's identity from the caller, because after a rename or a removal the name no
// longer leads to that file.
Change nameChange(Change::Kind kind, FileId file, int folder, const QByteArray& name) {
    Change change(kind);
    change.file = file;
    change.folder = idOf(folder);
    change.name = name;
    return change;
}

// Tells the observer that the file of `fd` changed as `kind` says, where the call succeeded.
void tellOf(Change::Kind kind, int fd, int result) {
    if (result >= 0 && observing()) {
        Change change(kind);
        change.file = idOf(fd);
        tell(change);
    }
}

// Syncs the file system of `folder`, which is open for names only, through the file `name` in it
// (open to read, or else to write: whichever its user may), or every file system where there is no
// such file on it.
int syncFileSystemOf(int folder, const QByteArray& name) {
    struct stat folderInfo {};
    struct stat fileInfo {};
    // syncfs does not accept a descriptor opened with O_PATH, so a real file in the folder has to
    // be opened. O_NONBLOCK keeps the open from waiting where the name is a pipe, and O_NOFOLLOW
    // refuses a last symbolic link, which could lead to another file system.
    for (int access : {O_RDONLY, O_WRONLY}) {
        const Descriptor file(retryInterrupted([&] {
            return ::openat(folder, name.constData(),
                            access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        }));
        // The name may be a mount point, and syncing the file system mounted there would do
        // nothing for the folder's own, so the device numbers must agree.
        if (file.valid() && ::fstat(folder, &folderInfo) == 0 &&
            ::fstat(file.get(), &fileInfo) == 0 && fileInfo.st_dev == folderInfo.st_dev) {
            return retryInterrupted([&] { return ::syncfs(file.get()); });
        }
    }
    // Linux waits for every write of sync(2) to end, as syncfs(2) does, but tells of no failure.
    ::sync();
    return 0;
}

}  // namespace

// An empty hook turns injection off again, since injectedFault then answers 0.
void setFaultHook(FaultHook newHook) {
    hook() = std::move(newHook);
}

// Returns 0 to let the call go ahead, or else a positive error number, which the wrappers here
// negate. The hook can also answer kSkip, which sync and syncFolder take as success without
// syncing.
int injectedFault(Op op, const QString& path) {
    return hook() ? hook()(op, path) : 0;
}

void setObserver(Observer newObserver) {
    observer() = std::move(newObserver);
}

// Gives a default FileId where fstat fails, so a change may be told without a known identity.
FileId idOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? FileId{info.st_dev, info.st_ino} : FileId{};
}

int openAt(int folder, const QByteArray& name, int flags, mode_t mode, const QString& path) {
    if (int injected = injectedFault(Op::Open, path)) {
        return -injected;
    }
    const int fd =
        retryInterrupted([&] { return ::openat(folder, name.constData(), flags, mode); });
    if (fd >= 0 && observing()) {
        // O_TMPFILE includes the bit of O_DIRECTORY, so all its bits are compared; testing for any
        // one of them would also match a plain open of a folder.
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            Change change(Change::Kind::CreateUnnamed);
            change.file = idOf(fd);
            change.folder = idOf(folder);
            tell(change);
        } else if ((flags & O_CREAT) != 0) {
            // This is told for a successful open with O_CREAT whether or not the name was there
            // before.
            tell(nameChange(Change::Kind::Create, idOf(fd), folder, name));
        }
    }
    return fd;
}

ssize_t readAt(int fd, char* into, size_t count, off_t offset, const QString& path) {
    if (int injected = injectedFault(Op::Read, path)) {
        return -injected;
    }
    return retryInterrupted([&] { return ::pread(fd, into, count, offset); });
}

// May write fewer bytes than asked; the observer is told of the bytes that were put, not of the
// whole request.
ssize_t writeAt(int fd, const char* from, size_t count, off_t offset, const QString& path) {
    if (int injected = injectedFault(Op::Write, path)) {
        return -injected;
    }
    const ssize_t put = retryInterrupted([&] { return ::pwrite(fd, from, count, offset); });
    if (put > 0 && observing()) {
        Change change(Change::Kind::Write);
        change.file = idOf(fd);
        change.offset = offset;
        // An appending file writes at its end, wherever the offset points.
        struct stat info {};
        if ((::fcntl(fd, F_GETFL) & O_APPEND) != 0 && ::fstat(fd, &info) == 0) {
            // The size is read after the write, so the write began that many bytes before the end:
            // 20 bytes put into a file that is now 100 long went to offset 80.
            change.offset = info.st_size - put;
        }
        change.bytes = QByteArray(from, put);
        tell(change);
    }
    return put;
}

// Copies between equal offsets of two files and asks the hook twice, as a read of the source and
// then as a write of the target. The result may be less than count, and is 0 at the end of the
// source.
ssize_t copyRange(int from, int to, size_t count, off_t offset, const QString& fromPath,
                  const QString& toPath) {
    if (int injected = injectedFault(Op::Read, fromPath)) {
        return -injected;
    }
    if (int injected = injectedFault(Op::Write, toPath)) {
        return -injected;
    }
    const ssize_t copied = retryInterrupted([&] {
        // The kernel moves the offsets it is given, so each attempt starts from fresh copies.
        // Passing them also leaves the files' own positions alone.
        loff_t in = offset;
        loff_t out = offset;
        return ::copy_file_range(from, &in, to, &out, count, 0);
    });
    if (copied > 0 && observing()) {
        Change change(Change::Kind::Write);
        change.file = idOf(to);
        change.offset = offset;
        change.bytes.resize(copied);
        // The bytes never passed through this process, so they are read back from the target for
        // the observer, and the array is cut to what that read returned.
        change.bytes.resize(::pread(to, change.bytes.data(), static_cast<size_t>(copied), offset));
        tell(change);
    }
    return copied;
}

int truncate(int fd, off_t length, const QString& path) {
    if (int injected = injectedFault(Op::Truncate, path)) {
        return -injected;
    }
    const int done = retryInterrupted([&] { return ::ftruncate(fd, length); });
    if (done == 0 && observing()) {
        Change change(Change::Kind::Truncate);
        change.file = idOf(fd);
        change.offset = length;
        tell(change);
    }
    return done;
}

int sync(int fd, const QString& path) {
    const int injected = injectedFault(Op::Sync, path);
    // Tested before the error case, so that kSkip is not returned as an error. The observer is not
    // told, as nothing was synced.
    if (injected == kSkip) {
        return 0;
    }
    if (injected != 0) {
        return -injected;
    }
    const int done = retryInterrupted([&] { return ::fdatasync(fd); });
    tellOf(Change::Kind::SyncData, fd, done);
    return done;
}

int syncFolder(int folder, const QByteArray& nameInIt, const QString& folderPath) {
    const int injected = injectedFault(Op::SyncFolder, folderPath);
    if (injected == kSkip) {
        return 0;
    }
    // An injected error is taken as the system's answer.
    int synced = -injected;
    if (injected == 0) {
        // fsync fails on a folder opened with O_PATH, so such a folder is synced with its whole
        // file system, through the file nameInIt.
        synced = (::fcntl(folder, F_GETFL) & O_PATH) == 0
                     ? retryInterrupted([&] { return ::fsync(folder); })
                     : syncFileSystemOf(folder, nameInIt);
    }
    if (synced == 0 && observing()) {
        Change change(Change::Kind::SyncFolder);
        change.folder = idOf(folder);
        tell(change);
    }
    // EINVAL is how a file system says that it cannot sync a folder, and counts as success. With
    // EINVAL as 22, synced is -22, the observer is not told, and the caller gets 0.
    return synced == -EINVAL ? 0 : synced;
}

int renameAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to,
             unsigned flags, const QString& path) {
    if (int injected = injectedFault(Op::Rename, path)) {
        return -injected;
    }
    // The identity has to be taken before the call, while the old name still stands for the file.
    const FileId file = observing() ? idOfName(fromFolder, from) : FileId{};
    const int done = retryInterrupted(
        [&] { return ::renameat2(fromFolder, from.constData(), toFolder, to.constData(), flags); });
    if (done == 0 && observing()) {
        Change change = nameChange(Change::Kind::Rename, file, fromFolder, from);
        change.toFolder = idOf(toFolder);
        change.toName = to;
        tell(change);
    }
    return done;
}

// Gives a name to the open file itself, which also works for one created without a name. An
// existing name is not replaced: linkat fails with EEXIST.
int linkAt(int fd, int folder, const QByteArray& name, const QString& path) {
    if (int injected = injectedFault(Op::Link, path)) {
        return -injected;
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    // The entry in /proc is a symbolic link to the open file; without AT_SYMLINK_FOLLOW the call
    // would try to link that entry instead.
    const int done = retryInterrupted(
        [&] { return ::linkat(AT_FDCWD, self, folder, name.constData(), AT_SYMLINK_FOLLOW); });
    if (done == 0 && observing()) {
        tell(nameChange(Change::Kind::Link, idOf(fd), folder, name));
    }
    return done;
}

int removeAt(int folder, const QByteArray& name, const QString& path) {
    if (int injected = injectedFault(Op::Remove, path)) {
        return -injected;
    }
    const FileId file = observing() ? idOfName(folder, name) : FileId{};
    // With no flags unlinkat removes files and links but refuses folders.
    const int done = retryInterrupted([&] { return ::unlinkat(folder, name.constData(), 0); });
    if (done == 0 && observing()) {
        tell(nameChange(Change::Kind::Remove, file, folder, name));
    }
    return done;
}

int lock(int fd, short type, const QString& path) {
    if (int injected = injectedFault(Op::Lock, path)) {
        return -injected;
    }
    // The zeroed start and length cover the file from its first byte to its end, however far it
    // grows, and open file description locks require the zeroed l_pid.
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait: a conflicting lock makes it fail at once. The lock belongs to the
    // open file description, so closing another descriptor of the same file does not drop it.
    return retryInterrupted([&] { return ::fcntl(fd, F_OFD_SETLK, &whole); });
}

// A change of owner can clear the set-user-ID and set-group-ID bits, so a caller that wants both
// sets the mode afterwards.
int changeOwner(int fd, uid_t owner, gid_t group, const QString& path) {
    if (int injected = injectedFault(Op::Chown, path)) {
        return -injected;
    }
    const int done = retryInterrupted([&] { return ::fchown(fd, owner, group); });
    tellOf(Change::Kind::Attributes, fd, done);
    return done;
}

int changeMode(int fd, mode_t mode, const QString& path) {
    if (int injected = injectedFault(Op::Chmod, path)) {
        return -injected;
    }
    const int done = retryInterrupted([&] { return ::fchmod(fd, mode); });
    tellOf(Change::Kind::Attributes, fd, done);
    return done;
}

int setAttribute(int fd, const QByteArray& name, const QByteArray& value, const QString& path) {
    if (int injected = injectedFault(Op::Attribute, path)) {
        return -injected;
    }
    const int done = retryInterrupted([&] {
        // Flags of 0 create the attribute or replace its value, whichever applies.
        return ::fsetxattr(fd, name.constData(), value.constData(),
                           static_cast<size_t>(value.size()), 0);
    });
    tellOf(Change::Kind::Attributes, fd, done);
    return done;
}

int removeAttribute(int fd, const QByteArray& name, const QString& path) {
    if (int injected = injectedFault(Op::Attribute, path)) {
        return -injected;
    }
    const int done = retryInterrupted([&] { return ::fremovexattr(fd, name.constData()); });
    tellOf(Change::Kind::Attributes, fd, done);
    return done;
}

// Makes no system call; it only puts a mark into the observer's sequence of changes.
void handlerReturned() {
    if (observing()) {
        tell(Change(Change::Kind::HandlerReturned));
    }
}

}  // namespace rt::sys
