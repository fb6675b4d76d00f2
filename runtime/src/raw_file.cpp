/*
 * Owns a file descriptor and throws a runtime error where a call on it fails. A file comes from
 * open, or from createBeside as a new file meant to take the place of a target: it is filled,
 * given permissions, and put there by replace. Until then beside_ marks it as temporary, and
 * unnamed_ tells that no name leads to it yet. Destroying the object discards a temporary file
 * that was never put in place.
 */
#include "rt/detail/raw_file.h"

#include "rt/detail/syscalls.h"
#include "rt/error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFileInfo>
#include <QRandomGenerator>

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
    // Opening a folder to read succeeds, so folders are refused here rather than at the first
    // read.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        throwSystemError(EISDIR, path);
    }
    return RawFile(fd, path);
}

// Makes the file in the target's folder, because a rename cannot cross file systems. An unnamed
// file vanishes with its last descriptor, even if the process is killed.
RawFile RawFile::createBeside(const QString& target) {
    if (int injected = sys::injectedFault(sys::Op::Open, target)) {
        throwSystemError(injected, target);
    }
    QByteArray folder = sys::encodedName(QFileInfo(target).absolutePath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
        // While the file is unnamed, path_ holds the target's path, which serves for error
        // messages; discard must therefore not remove what lies there.
        RawFile file(fd, target);
        file.beside_ = true;
        file.unnamed_ = true;
        return file;
    }
    // A file system without unnamed files gets a named one.
    QByteArray pattern = sys::encodedName(target) + ".~XXXXXX";
    // mkostemp writes the chosen name into the pattern, which then becomes the file's path. It
    // creates the file with mode 0600, which copyPermissionsFrom can widen.
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            throw RuntimeError(ErrorCode::PathNotFound, target, ENOENT);
        }
        throwSystemError(errno, target);
    }
    RawFile file(fd, QString::fromUtf8(pattern));
    file.beside_ = true;
    return file;
}

// Puts the file in the target's place by a rename, so others see either the old file or the whole
// new one. An unnamed file must still be open here, since its name is made through the descriptor.
void RawFile::replace(const QString& target) {
    if (!unnamed_) {
        sys::rename(path_, target);
        beside_ = false;
        path_ = target;
        return;
    }
    // An unnamed file gets a name beside the target only for the moment of the rename.
    QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    QByteArray name;
    for (;;) {
        name = sys::encodedName(target) + ".~" +
               QByteArray::number(QRandomGenerator::global()->generate(), 36);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            break;
        }
        // linkat does not replace an existing name, which is why the target is not linked
        // directly. A clash with another temporary name only leads to a new random one.
        if (errno != EEXIST) {
            throwSystemError(errno, target);
        }
    }
    try {
        sys::rename(QString::fromUtf8(name), target);
    } catch (...) {
        ::unlink(name.constData());
        // With the extra name removed, the object is still an unnamed temporary file, as it was
        // before the call.
        throw;
    }
    beside_ = false;
    unnamed_ = false;
    path_ = target;
}

// Ignores errors, as the destructor calls it, and does nothing the second time. After close() it
// still removes a named temporary file, because close leaves beside_ set.
void RawFile::discard() {
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
    if (beside_ && !unnamed_) {
        ::unlink(sys::encodedName(path_).constData());
    }
    beside_ = false;
}

// Clears the other's descriptor and beside_, or its destructor would close and remove the file
// that now belongs here.
RawFile::RawFile(RawFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      beside_(std::exchange(other.beside_, false)),
      unnamed_(std::exchange(other.unnamed_, false)) {}

RawFile::~RawFile() {
    // A file made to replace another, and never put in its place, goes with its handle.
    discard();
}

// Returns less than count only at the end of the file: 8 bytes asked for at offset 6 of a 10-byte
// file give 4.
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
        // pwrite may take only part of the bytes, so the next round goes on behind them.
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

// Makes one copy between equal offsets and may copy less than count, so the caller goes on from
// the returned length. A result of 0 means the end of the source or that the kernel cannot copy
// between these files.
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

// A length beyond the end makes the file longer, and the new part reads as zero bytes.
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
    // fdatasync waits for the data and for what is needed to read it back, such as a new size, but
    // not for the file times.
    if (::fdatasync(fd_) != 0) {
        throwSystemError(errno, path_);
    }
}

// Only starts the writing and ignores failures, so sync() is still needed before the data can be
// counted on.
void RawFile::startWriteback(qint64 offset, qint64 count) {
    ::sync_file_range(fd_, offset, count, SYNC_FILE_RANGE_WRITE);
}

// Keeps the permission bits of an existing file. For a new one the process mask can only be read
// by setting it, so it is put back at once; a mask of 022 gives 0644.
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

// Unlike discard, it reports a failure, as some file systems tell of a lost write only here.
void RawFile::close() {
    if (fd_ < 0) {
        return;
    }
    int fd = std::exchange(fd_, -1);
    // Linux has released the descriptor even after EINTR, so closing again could hit a file opened
    // since under the same number.
    if (::close(fd) != 0 && errno != EINTR) {
        throwSystemError(errno, path_);
    }
}

}  // namespace rt
