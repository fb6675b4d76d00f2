#include "rt/detail/files/syscalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

namespace rt::sys {

namespace {

FaultHook& hook() {
    static FaultHook installed;
    return installed;
}

}  // namespace

void setFaultHook(FaultHook newHook) {
    hook() = std::move(newHook);
}

int injectedFault(Op op, const QString& path) {
    return hook() ? hook()(op, path) : 0;
}

int openAt(int folder, const QByteArray& name, int flags, mode_t mode, const QString& path) {
    if (int injected = injectedFault(Op::Open, path)) {
        return -injected;
    }
    return retryInterrupted([&] { return ::openat(folder, name.constData(), flags, mode); });
}

ssize_t readAt(int fd, char* into, size_t count, off_t offset, const QString& path) {
    if (int injected = injectedFault(Op::Read, path)) {
        return -injected;
    }
    return retryInterrupted([&] { return ::pread(fd, into, count, offset); });
}

ssize_t writeAt(int fd, const char* from, size_t count, off_t offset, const QString& path) {
    if (int injected = injectedFault(Op::Write, path)) {
        return -injected;
    }
    return retryInterrupted([&] { return ::pwrite(fd, from, count, offset); });
}

ssize_t copyRange(int from, int to, size_t count, off_t offset, const QString& fromPath,
                  const QString& toPath) {
    if (int injected = injectedFault(Op::Read, fromPath)) {
        return -injected;
    }
    if (int injected = injectedFault(Op::Write, toPath)) {
        return -injected;
    }
    return retryInterrupted([&] {
        loff_t in = offset;
        loff_t out = offset;
        return ::copy_file_range(from, &in, to, &out, count, 0);
    });
}

int truncate(int fd, off_t length, const QString& path) {
    if (int injected = injectedFault(Op::Truncate, path)) {
        return -injected;
    }
    return retryInterrupted([&] { return ::ftruncate(fd, length); });
}

int sync(int fd, const QString& path) {
    if (int injected = injectedFault(Op::Sync, path)) {
        return -injected;
    }
    return retryInterrupted([&] { return ::fdatasync(fd); });
}

int syncFolder(int folder, const QString& folderPath) {
    if (int injected = injectedFault(Op::SyncFolder, folderPath)) {
        return -injected;
    }
    const int synced = retryInterrupted([&] { return ::fsync(folder); });
    return synced == -EINVAL ? 0 : synced;
}

int renameAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to,
             unsigned flags, const QString& path) {
    if (int injected = injectedFault(Op::Rename, path)) {
        return -injected;
    }
    return retryInterrupted(
        [&] { return ::renameat2(fromFolder, from.constData(), toFolder, to.constData(), flags); });
}

int linkAt(int fd, int folder, const QByteArray& name, const QString& path) {
    if (int injected = injectedFault(Op::Link, path)) {
        return -injected;
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return retryInterrupted(
        [&] { return ::linkat(AT_FDCWD, self, folder, name.constData(), AT_SYMLINK_FOLLOW); });
}

int removeAt(int folder, const QByteArray& name, const QString& path) {
    if (int injected = injectedFault(Op::Remove, path)) {
        return -injected;
    }
    return retryInterrupted([&] { return ::unlinkat(folder, name.constData(), 0); });
}

int lock(int fd, short type, const QString& path) {
    if (int injected = injectedFault(Op::Lock, path)) {
        return -injected;
    }
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    return retryInterrupted([&] { return ::fcntl(fd, F_OFD_SETLK, &whole); });
}

int changeOwner(int fd, uid_t owner, gid_t group, const QString& path) {
    if (int injected = injectedFault(Op::Chown, path)) {
        return -injected;
    }
    return retryInterrupted([&] { return ::fchown(fd, owner, group); });
}

int changeMode(int fd, mode_t mode, const QString& path) {
    if (int injected = injectedFault(Op::Chmod, path)) {
        return -injected;
    }
    return retryInterrupted([&] { return ::fchmod(fd, mode); });
}

int setAttribute(int fd, const QByteArray& name, const QByteArray& value, const QString& path) {
    if (int injected = injectedFault(Op::Attribute, path)) {
        return -injected;
    }
    return retryInterrupted([&] {
        return ::fsetxattr(fd, name.constData(), value.constData(),
                           static_cast<size_t>(value.size()), 0);
    });
}

int removeAttribute(int fd, const QByteArray& name, const QString& path) {
    if (int injected = injectedFault(Op::Attribute, path)) {
        return -injected;
    }
    return retryInterrupted([&] { return ::fremovexattr(fd, name.constData()); });
}

}  // namespace rt::sys
