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

}  // namespace

std::optional<RawFile> RawFile::openRegular(const QString& path, int flags, bool locked) {
    // Nothing waits in open: not a pipe without a writer, not a device.
    flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (int attempt = 1;; ++attempt) {
        int fd;
        do {
            fd = ::open(sys::encodedName(path).constData(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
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
      unnamed_(std::exchange(other.unnamed_, false)) {}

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
        ssize_t put = ::pwrite(fd_, from + done, static_cast<size_t>(count - done), offset + done);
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
        ssize_t copied =
            ::copy_file_range(fd_, &from, target.fd_, &to, static_cast<size_t>(count), 0);
        if (copied >= 0) {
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
    if (::ftruncate(fd_, length) != 0) {
        throwSystemError(errno, path_);
    }
}

void RawFile::sync() {
    if (int injected = sys::injectedFault(sys::Op::Sync, path_)) {
        throwSystemError(injected, path_);
    }
    if (::fdatasync(fd_) != 0) {
        throwSystemError(errno, path_);
    }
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
