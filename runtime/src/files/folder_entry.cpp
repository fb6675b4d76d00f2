#include "rt/detail/files/folder_entry.h"

#include "rt/detail/files/syscalls.h"
#include "rt/detail/files/system_error.h"
#include "rt/error.h"

#include <QByteArrayList>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <deque>

namespace rt {

namespace {

// As many links as the system itself follows in one path.
constexpr int kMostLinks = 40;

QByteArrayList namesOf(const QByteArray& path) {
    QByteArrayList names;
    for (const QByteArray& name : path.split('/')) {
        if (!name.isEmpty() && name != ".") {
            names.append(name);
        }
    }
    return names;
}

QByteArray workingFolder() {
    QByteArray folder(PATH_MAX, Qt::Uninitialized);
    if (::getcwd(folder.data(), static_cast<size_t>(folder.size())) == nullptr) {
        return QByteArrayLiteral(".");
    }
    folder.truncate(static_cast<qsizetype>(qstrlen(folder.constData())));
    return folder;
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The folder of a path without links, in one call; an invalid descriptor where there is a link
// on the way (or the system cannot tell), for the walk to find it.
Descriptor openFolderWithoutLinks(const QByteArray& folder) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = sys::retryInterrupted(
        [&] { return ::syscall(SYS_openat2, AT_FDCWD, folder.constData(), &how, sizeof how); });
    return Descriptor(fd >= 0 ? static_cast<int>(fd) : -1);
}

// One step of the walk: what `name` is in `folder`, opened as itself.
struct Step {
    Descriptor opened;
    struct stat info {};
    int error = 0;
};

Step look(int folder, const QByteArray& name) {
    Step step;
    const int fd = sys::retryInterrupted(
        [&] { return ::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0) {
        step.error = -fd;
        return step;
    }
    step.opened.reset(fd);
    if (::fstat(fd, &step.info) != 0) {
        step.error = errno;
    }
    return step;
}

// The target of the link `step` opened, where its owner may lead this program; error 70 where it
// is another user's.
QByteArray followable(const Step& step, const QString& path) {
    if (step.info.st_uid != ::geteuid() && step.info.st_uid != 0) {
        throw RuntimeError(ErrorCode::PermissionDenied, path);
    }
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length =
        ::readlinkat(step.opened.get(), "", target.data(), static_cast<size_t>(target.size()));
    if (length <= 0) {
        throwSystemError(length < 0 ? errno : ENOENT, path);
    }
    target.truncate(length);
    return target;
}

Descriptor openRoot() {
    return Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Opens the folder that the walk ended in for reading, so that it can be synced and listed; one
// this user may not read stays open for names only, and is synced with its file system.
std::shared_ptr<const Descriptor> readable(Descriptor folder) {
    const int fd = sys::retryInterrupted(
        [&] { return ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    return std::make_shared<const Descriptor>(fd >= 0 ? Descriptor(fd) : std::move(folder));
}

}  // namespace

FolderEntry FolderEntry::locate(const QString& path, LastLink lastLink) {
    const QByteArray bytes = sys::encodedName(path);
    const bool absolute = bytes.startsWith('/');
    std::deque<QByteArray> names;
    for (const QByteArray& name : namesOf(bytes)) {
        names.push_back(name);
    }
    if (names.empty()) {
        if (!absolute) {
            throw RuntimeError(ErrorCode::FileNotFound, path, ENOENT);
        }
        names.push_back(QByteArrayLiteral("."));
    }
    QByteArray walked = absolute ? QByteArrayLiteral("/") : workingFolder();
    Descriptor at;
    // Most paths have no link on the way to their folder: one call finds it.
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray lastName = bytes.mid(slash + 1);
    if (!lastName.isEmpty() && lastName != "." && lastName != "..") {
        const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : bytes.left(slash + 1);
        at = openFolderWithoutLinks(folder);
        if (at.valid()) {
            for (const QByteArray& name : namesOf(folder)) {
                walked = joined(walked, name);
            }
            names = {lastName};
        }
    }
    if (!at.valid()) {
        at = absolute ? openRoot() : Descriptor(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!at.valid()) {
        throwSystemError(errno, path);
    }
    int links = 0;
    // Never without a name to look at: a link that ends in a folder leaves ".".
    for (;;) {
        const QByteArray name = names.front();
        names.pop_front();
        const bool last = names.empty();
        Step step = look(at.get(), name);
        if (step.error == ENOENT && last) {
            return {readable(std::move(at)), name, path, sys::decodedName(walked)};
        }
        if (step.error != 0) {
            // A folder on the way that is missing, or is no folder.
            if (step.error == ENOENT || step.error == ENOTDIR) {
                throw RuntimeError(ErrorCode::PathNotFound, path, step.error);
            }
            throwSystemError(step.error, path);
        }
        if (S_ISLNK(step.info.st_mode)) {
            if (++links > kMostLinks) {
                throwSystemError(ELOOP, path);
            }
            const QByteArray target = followable(step, path);
            if (last && lastLink == LastLink::Kept) {
                return {readable(std::move(at)), name, path, sys::decodedName(walked)};
            }
            const QByteArrayList into = namesOf(target);
            names.insert(names.begin(), into.begin(), into.end());
            if (target.startsWith('/')) {
                at = openRoot();
                walked = QByteArrayLiteral("/");
            }
            if (names.empty()) {
                names.push_back(QByteArrayLiteral("."));
            }
            continue;
        }
        if (last) {
            return {readable(std::move(at)), name, path, sys::decodedName(walked)};
        }
        if (!S_ISDIR(step.info.st_mode)) {
            throw RuntimeError(ErrorCode::PathNotFound, path, ENOTDIR);
        }
        at = std::move(step.opened);
        walked = joined(walked, name);
    }
}

bool FolderEntry::statInto(struct stat& info) const {
    return ::fstatat(folderFd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace rt
