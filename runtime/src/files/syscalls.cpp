#include "rt/detail/files/syscalls.h"

#include "rt/detail/files/host_lookup.h"
#include "rt/detail/files/system_error.h"
#include "rt/error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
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

void rename(const QString& from, const QString& to) {
    if (int injected = injectedFault(Op::Rename, to)) {
        throwSystemError(injected, to);
    }
    if (::rename(encodedName(from).constData(), encodedName(to).constData()) != 0) {
        throwSystemError(errno, to);
    }
    syncFolderOf(to);
}

bool renameIfFree(const QString& from, const QString& to) {
    if (int injected = injectedFault(Op::Rename, to)) {
        throwSystemError(injected, to);
    }
    QByteArray source = encodedName(from);
    QByteArray target = encodedName(to);
    int done =
        ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    // A file system that cannot refuse to replace (NFS, for one) can still refuse a new link.
    if (done != 0 && errno == EINVAL) {
        done = ::link(source.constData(), target.constData());
        if (done == 0) {
            ::unlink(source.constData());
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
    if (::unlink(encodedName(path).constData()) != 0) {
        throwSystemError(errno, path);
    }
}

void syncFolderOf(const QString& path) {
    QString folder = folderOf(path);
    if (int injected = injectedFault(Op::SyncFolder, folder)) {
        throwSystemError(injected, folder);
    }
    int fd = ::open(encodedName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throwSystemError(errno, folder);
    }
    int synced = ::fsync(fd);
    int error = errno;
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

}  // namespace rt::sys
