#include "rt/raw_file.h"

#include "rt/error.h"
#include "rt/syscalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace rt {

RawFile RawFile::open(const QString& path, bool writable, Create create) {
    if (int injected = sys::injectedFault(sys::Op::Open, path)) {
        throwSystemError(injected, path);
    }
    int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (create != Create::No) {
        flags |= O_CREAT;
    }
    if (create == Create::Truncate) {
        flags |= O_TRUNC;
    }
    int fd;
    do {
        fd = ::open(sys::encodedName(path).constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A file that may be created is missing only when its folder is.
        if (errno == ENOENT && create != Create::No) {
            throw RuntimeError(ErrorCode::PathNotFound, path, ENOENT);
        }
        throwSystemError(errno, path);
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        throwSystemError(EISDIR, path);
    }
    return RawFile(fd, path);
}

RawFile RawFile::createBeside(const QString& target) {
    if (int injected = sys::injectedFault(sys::Op::Open, target)) {
        throwSystemError(injected, target);
    }
    QByteArray pattern = sys::encodedName(target) + ".~XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            throw RuntimeError(ErrorCode::PathNotFound, target, ENOENT);
        }
        throwSystemError(errno, target);
    }
    return RawFile(fd, QString::fromUtf8(pattern));
}

RawFile::RawFile(RawFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

RawFile& RawFile::operator=(RawFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

RawFile::~RawFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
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

void RawFile::copyPermissionsFrom(const QString& path) {
    struct stat info {};
    if (::stat(sys::encodedName(path).constData(), &info) == 0) {
        ::fchmod(fd_, info.st_mode & 07777);
    } else {
        // A new file gets the permissions a plain create would give it.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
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
