#include "rt/detail/files/raw_file.h"

#include "rt/detail/files/syscalls.h"
#include "rt/detail/files/system_error.h"
#include "rt/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace rt {

namespace {

// Whether `path` still names the file of `info`: a file removed or replaced between the open and
// the lock is not the one to work on.
bool stillNamed(const QString& path, const struct stat& info) {
    struct stat named {};
    return ::stat(sys::encodedName(path).constData(), &named) == 0 && named.st_dev == info.st_dev &&
           named.st_ino == info.st_ino;
}

// How often a name that another program keeps replacing is opened again.
constexpr int kOpenAttempts = 10;

// Opens `name` with `flags`. An open that may create the file creates it exclusively, so that
// `created` tells whether this open made it; where a file of that name is there, that one opens.
int openTellingCreated(const QByteArray& name, int flags, bool& created) {
    for (int attempt = 1;; ++attempt) {
        created = (flags & O_CREAT) != 0;
        int fd = sys::open(name, created ? flags | O_EXCL : flags, 0666);
        if (fd < 0 && created && errno == EEXIST) {
            created = false;
            fd = sys::open(name, flags & ~O_CREAT, 0666);
            // Removed between the two opens: the next one makes it.
            if (fd < 0 && errno == ENOENT && attempt < kOpenAttempts) {
                continue;
            }
        }
        if (fd < 0 && errno == EINTR) {
            continue;
        }
        return fd;
    }
}

}  // namespace

std::optional<RawFile> RawFile::openRegular(const QString& path, int flags, bool locked) {
    // Nothing waits in open: not a pipe without a writer, not a device.
    flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const QByteArray name = sys::encodedName(path);
    for (int attempt = 1;; ++attempt) {
        bool created = false;
        const int fd = openTellingCreated(name, flags, created);
        if (fd < 0) {
            if (errno == ENOENT && (flags & O_CREAT) == 0) {
                return std::nullopt;
            }
            // A file that may be created is missing only when its folder is.
            if (errno == ENOENT) {
                throw RuntimeError(ErrorCode::PathNotFound, path, ENOENT);
            }
            throwSystemError(errno, path);
        }
        RawFile file(fd, path);
        file.created_ = created;
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            throwSystemError(errno, path);
        }
        if (S_ISDIR(info.st_mode)) {
            throwSystemError(EISDIR, path);
        }
        if (!S_ISREG(info.st_mode)) {
            throw RuntimeError(ErrorCode::PathFileAccess, path);
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (!locked) {
            return file;
        }
        // Never waited for: the program that holds it may hold it for as long as it runs.
        if (!sys::lockExclusive(fd, path)) {
            throw RuntimeError(ErrorCode::PermissionDenied, path, EWOULDBLOCK);
        }
        if (stillNamed(path, info)) {
            return file;
        }
        if (attempt == kOpenAttempts) {
            throw RuntimeError(ErrorCode::PermissionDenied, path);
        }
    }
}

RawFile RawFile::open(const QString& path, Access access, Create create) {
    if (int injected = sys::injectedFault(sys::Op::Open, path)) {
        throwSystemError(injected, path);
    }
    int flags = access == Access::Read ? O_RDONLY : O_RDWR;
    flags |= access == Access::Append ? O_APPEND : 0;
    flags |= create == Create::IfMissing ? O_CREAT : 0;
    std::optional<RawFile> file = openRegular(path, flags, access != Access::Read);
    if (!file) {
        throwSystemError(ENOENT, path);
    }
    return std::move(*file);
}

std::optional<RawFile> RawFile::hold(const QString& path) {
    if (int injected = sys::injectedFault(sys::Op::Open, path)) {
        throwSystemError(injected, path);
    }
    return openRegular(path, O_RDONLY, true);
}

RawFile::RawFile(RawFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      beside_(std::exchange(other.beside_, false)),
      unnamed_(std::exchange(other.unnamed_, false)),
      created_(std::exchange(other.created_, false)),
      unsynced_(std::exchange(other.unsynced_, false)) {}

RawFile::~RawFile() {
    // A file made to replace another, and never put in its place, goes with its handle.
    discard();
}

qint64 RawFile::readAt(qint64 offset, char* into, qint64 count) {
    if (int injected = sys::injectedFault(sys::Op::Read, path_)) {
        throwSystemError(injected, path_);
    }
    qint64 done = 0;
    while (done < count) {
        ssize_t got = ::pread(fd_, into + done, static_cast<size_t>(count - done), offset + done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwSystemError(errno, path_);
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

void RawFile::writeAt(qint64 offset, const char* from, qint64 count) {
    if (int injected = sys::injectedFault(sys::Op::Write, path_)) {
        throwSystemError(injected, path_);
    }
    qint64 done = 0;
    while (done < count) {
        ssize_t put =
            sys::writeAt(fd_, from + done, static_cast<size_t>(count - done), offset + done);
        if (put > 0) {
            unsynced_ = true;
        }
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwSystemError(errno, path_);
        }
        done += put;
    }
}

qint64 RawFile::copyInto(RawFile& target, qint64 offset, qint64 count) {
    if (int injected = sys::injectedFault(sys::Op::Read, path_)) {
        throwSystemError(injected, path_);
    }
    if (int injected = sys::injectedFault(sys::Op::Write, target.path_)) {
        throwSystemError(injected, target.path_);
    }
    for (;;) {
        loff_t from = offset;
        loff_t to = offset;
        ssize_t copied = sys::copyRange(fd_, &from, target.fd_, &to, static_cast<size_t>(count));
        if (copied >= 0) {
            target.unsynced_ = target.unsynced_ || copied > 0;
            return copied;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            return 0;
        }
        throwSystemError(errno, target.path_);
    }
}

qint64 RawFile::size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        throwSystemError(errno, path_);
    }
    return info.st_size;
}

void RawFile::truncate(qint64 length) {
    if (int injected = sys::injectedFault(sys::Op::Truncate, path_)) {
        throwSystemError(injected, path_);
    }
    if (sys::truncate(fd_, length) != 0) {
        throwSystemError(errno, path_);
    }
    unsynced_ = true;
}

void RawFile::sync() {
    const int injected = sys::injectedFault(sys::Op::Sync, path_);
    if (injected != 0 && injected != sys::kSkip) {
        throwSystemError(injected, path_);
    }
    if (injected == 0 && sys::syncData(fd_) != 0) {
        throwSystemError(errno, path_);
    }
    unsynced_ = false;
}

bool RawFile::isNamed() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && info.st_nlink > 0;
}

void RawFile::unlock() {
    sys::unlock(fd_);
}

void RawFile::startWriteback(qint64 offset, qint64 count) {
    ::sync_file_range(fd_, offset, count, SYNC_FILE_RANGE_WRITE);
}

void RawFile::close() {
    if (fd_ < 0) {
        return;
    }
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) {
        throwSystemError(errno, path_);
    }
}

}  // namespace rt
