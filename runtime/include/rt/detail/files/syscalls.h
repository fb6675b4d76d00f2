#pragma once

#include "rt/detail/files/host_name.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <cerrno>
#include <functional>

// The seam between the runtime and the operating system. Every system call by which the runtime
// opens, changes or locks a file or a folder passes through here (with every read and sync), so
// that tests can make a chosen one fail as the disk would, or watch what changes in what order.
// Names are taken relative to an open folder, never looked up again from the root.
//
// Each call gives what the system call gives, or the negated errno it failed with; an interrupted
// call is made again.
namespace rt::sys {

enum class Op {
    Open,
    Read,
    Write,
    Sync,
    Rename,
    Link,
    Remove,
    Truncate,
    Lock,
    Chown,
    Chmod,
    // Setting or removing an extended attribute (an ACL among them).
    Attribute,
    SyncFolder,
};

// Returns the errno with which the operation must fail, or 0 to let it run; or, for Sync and
// SyncFolder, kSkip to leave the sync out as if it were made, as a disk that lies about its
// cache would. `path` is the user's file that the operation serves; for SyncFolder, the folder's.
using FaultHook = std::function<int(Op op, const QString& path)>;
inline constexpr int kSkip = -1;

// For tests only: installs a hook (an empty one removes it).
void setFaultHook(FaultHook hook);

// What an installed hook imposes on this operation: an errno, kSkip, or 0.
int injectedFault(Op op, const QString& path);

// What stays the same of a file or a folder however it is named.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};
// The file of an open descriptor; all zero when it cannot be told.
FileId idOf(int fd);

// One change made through the seam, as a test that replays them needs it: which file, by its
// identity, and which names, by their folder's identity and the name in it.
struct Change {
    enum class Kind {
        // A new file named `name` in `folder`.
        Create,
        // A new file without a name, in the file system of `folder`.
        CreateUnnamed,
        // `bytes` written into `file` at `offset`.
        Write,
        // `file` cut or lengthened to `offset` bytes.
        Truncate,
        // The data of `file` on disk.
        SyncData,
        // The owner, group, mode or an extended attribute (an ACL among them) of `file` changed.
        Attributes,
        // `file` given the name `name` in `folder`.
        Link,
        // `file` moved from `name` in `folder` to `toName` in `toFolder`, over what was there.
        Rename,
        // `name` taken out of `folder`.
        Remove,
        // The names in `folder` on disk.
        SyncFolder,
        // An event handler of the program (a click, the window's load) returned.
        HandlerReturned,
    };
    explicit Change(Kind made) : kind(made) {}

    Kind kind;
    FileId file;
    FileId folder;
    QByteArray name;
    FileId toFolder;
    QByteArray toName;
    qint64 offset = 0;
    QByteArray bytes;
};
using Observer = std::function<void(const Change&)>;

// For tests only: every change from now on goes to `observer` once made (an empty one stops it).
void setObserver(Observer observer);

// Makes `call` again while it fails with EINTR; its result, or the negated errno.
template <class Call>
auto retryInterrupted(Call call) -> decltype(call()) {
    for (;;) {
        auto result = call();
        if (result != -1) {
            return result;
        }
        if (errno != EINTR) {
            return -errno;
        }
    }
}

// openat(2) of `name` in `folder`: a descriptor. A file is only ever made exclusively: O_CREAT
// comes with O_EXCL. With O_TMPFILE, `name` is ".": a new file without a name in that folder.
int openAt(int folder, const QByteArray& name, int flags, mode_t mode, const QString& path);
ssize_t readAt(int fd, char* into, size_t count, off_t offset, const QString& path);
ssize_t writeAt(int fd, const char* from, size_t count, off_t offset, const QString& path);
// copy_file_range(2) from one file into another at the same offset.
ssize_t copyRange(int from, int to, size_t count, off_t offset, const QString& fromPath,
                  const QString& toPath);
int truncate(int fd, off_t length, const QString& path);
// fdatasync(2).
int sync(int fd, const QString& path);
// fsync(2) of an open folder, which makes the names in it durable. A folder that keeps nothing
// of its own to sync (EINVAL) has nothing to wait for. A folder open for names only, one that its
// user may write but not read, cannot be opened to be synced: its whole file system is synced
// instead (syncfs(2)) through `nameInIt`, a file in it, or every file system (sync(2)) where that
// file cannot be opened either.
int syncFolder(int folder, const QByteArray& nameInIt, const QString& folderPath);
// renameat2(2) within or between open folders; `path` names the target.
int renameAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to,
             unsigned flags, const QString& path);
// Gives the open file `fd` the name `name` in `folder` (linkat(2) through /proc/self/fd), never
// over an existing name.
int linkAt(int fd, int folder, const QByteArray& name, const QString& path);
// unlinkat(2): a name goes, never what a link points to.
int removeAt(int folder, const QByteArray& name, const QString& path);
// fcntl(2) open file description lock of the whole file, not waited for: F_WRLCK (which needs a
// descriptor open for writing), F_RDLCK or F_UNLCK.
int lock(int fd, short type, const QString& path);
int changeOwner(int fd, uid_t owner, gid_t group, const QString& path);
int changeMode(int fd, mode_t mode, const QString& path);
int setAttribute(int fd, const QByteArray& name, const QByteArray& value, const QString& path);
int removeAttribute(int fd, const QByteArray& name, const QString& path);

// Tells the observer that an event handler returned, its writes on disk.
void handlerReturned();

}  // namespace rt::sys
