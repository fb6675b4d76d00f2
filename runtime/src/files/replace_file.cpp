// The files that take another's place in one step: made beside it, given its mode and owner, and
// renamed over it. Such a file has a name beside its target ("TARGET.~replacing-…") only for the
// moment of the rename; a program killed in that moment leaves it, and the next replace of the
// target removes it.
#include "rt/detail/files/raw_file.h"

#include "rt/detail/files/host_lookup.h"
#include "rt/detail/files/syscalls.h"
#include "rt/detail/files/system_error.h"
#include "rt/error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace rt {

namespace {

// What follows the target's name in the name of a file that is to replace it: nothing a person
// would name a file of their own, so that only such files are ever removed as left behind.
constexpr char kReplacingInfix[] = ".~replacing-";

}  // namespace

QString replacedFile(const QString& path) {
    QString file = path;
    // As many links as the system itself follows.
    for (int links = 0; links <= 40; ++links) {
        std::optional<QString> target = linkTarget(file);
        if (!target) {
            return file;
        }
        file = std::move(*target);
    }
    throwSystemError(ELOOP, path);
}

RawFile RawFile::createBeside(const QString& target) {
    if (int injected = sys::injectedFault(sys::Op::Open, target)) {
        throwSystemError(injected, target);
    }
    QByteArray folder = sys::encodedName(folderOf(target));
    int fd = sys::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
        RawFile file(fd, target);
        file.beside_ = true;
        file.unnamed_ = true;
        file.lockAsItsMaker();
        return file;
    }
    // A file system without unnamed files gets a named one.
    QByteArray pattern = sys::encodedName(target) + kReplacingInfix + "XXXXXX";
    fd = sys::makeTemporary(pattern);
    if (fd < 0) {
        if (errno == ENOENT) {
            throw RuntimeError(ErrorCode::PathNotFound, target, ENOENT);
        }
        throwSystemError(errno, target);
    }
    RawFile file(fd, sys::decodedName(pattern));
    file.beside_ = true;
    file.lockAsItsMaker();
    return file;
}

void RawFile::lockAsItsMaker() {
    // Held while it is made and named, so that removeLeftCopiesOf never takes it.
    if (!sys::lockExclusive(fd_, path_)) {
        throw RuntimeError(ErrorCode::PermissionDenied, path_, EWOULDBLOCK);
    }
}

void removeLeftCopiesOf(const QString& target) {
    const QString folder = folderOf(target);
    const QString prefix = fileNameOf(target) + QLatin1String(kReplacingInfix);
    for (const QString& name : namesIn(folder)) {
        if (!name.startsWith(prefix)) {
            continue;
        }
        const QString left = pathIn(folder, name);
        const int fd = ::open(sys::encodedName(left).constData(),
                              O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat kind {};
        // Its maker let go of it by ending: the lock goes with the process.
        if (::fstat(fd, &kind) == 0 && S_ISREG(kind.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            try {
                sys::remove(left);
            } catch (const RuntimeError&) {
                // What stays is a copy no one needs; the replace itself goes on.
            }
        }
        ::close(fd);
    }
}

bool RawFile::place(const QString& target, bool overExisting) {
    removeLeftCopiesOf(target);
    auto rename = [overExisting](const QString& from, const QString& to) {
        if (overExisting) {
            sys::rename(from, to);
            return true;
        }
        return sys::renameIfFree(from, to);
    };
    if (!unnamed_) {
        if (!rename(path_, target)) {
            return false;
        }
        beside_ = false;
        path_ = target;
        return true;
    }
    // An unnamed file gets a name beside the target only for the moment of the rename.
    QByteArray name;
    for (;;) {
        name = sys::encodedName(target) + kReplacingInfix +
               QByteArray::number(QRandomGenerator::global()->generate(), 36);
        if (sys::linkOpenFile(fd_, name) == 0) {
            break;
        }
        if (errno != EEXIST) {
            throwSystemError(errno, target);
        }
    }
    bool placed = false;
    try {
        placed = rename(sys::decodedName(name), target);
    } catch (...) {
        sys::unlink(name);
        throw;
    }
    if (!placed) {
        sys::unlink(name);
        return false;
    }
    beside_ = false;
    unnamed_ = false;
    path_ = target;
    return true;
}

void RawFile::replace(const QString& target) {
    place(target, true);
}

bool RawFile::placeIfFree(const QString& target) {
    return place(target, false);
}

void RawFile::discard() {
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
    if (beside_ && !unnamed_) {
        sys::unlink(sys::encodedName(path_));
    }
    beside_ = false;
}

void RawFile::takeAttributesOf(const RawFile& model, bool owner) {
    struct stat old {};
    struct stat mine {};
    if (::fstat(model.fd_, &old) != 0 || ::fstat(fd_, &mine) != 0) {
        throwSystemError(errno, path_);
    }
    // The owner first: changing it may clear the set-id bits, which the mode then restores.
    if (owner && (old.st_uid != mine.st_uid || old.st_gid != mine.st_gid)) {
        if (!sys::changeOwner(fd_, old.st_uid, old.st_gid, path_) && old.st_gid != mine.st_gid) {
            sys::changeOwner(fd_, static_cast<uid_t>(-1), old.st_gid, path_);
        }
    }
    if (::fchmod(fd_, old.st_mode & 07777) != 0) {
        throwSystemError(errno, path_);
    }
}

void RawFile::takeCreateMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd_, 0666 & ~mask) != 0) {
        throwSystemError(errno, path_);
    }
}

}  // namespace rt
