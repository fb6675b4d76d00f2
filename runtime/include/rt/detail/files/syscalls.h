#pragma once

#include "rt/detail/files/host_name.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <functional>

// The seam between the runtime and the operating system. Every system call by which the runtime
// changes a file or a folder passes through here (with every sync and lock), so that tests can
// make a chosen one fail as the disk would, or watch what changes in what order.
namespace rt::sys {

enum class Op { Open, Read, Write, Sync, Rename, Remove, Truncate, Lock, Chown, SyncFolder };

// Returns the errno with which the operation must fail, or 0 to let it run; or, for Sync and
// SyncFolder, kSkip to leave the sync out as if it were made, as a disk that lies about its
// cache would. For SyncFolder the path is the folder's.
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

// The system calls themselves, each as the system gives it (a result of -1 with errno set), told
// to the observer when it succeeds.
int open(const QByteArray& name, int flags, mode_t mode);
// mkostemp(3) with O_CLOEXEC.
int makeTemporary(QByteArray& pattern);
ssize_t writeAt(int fd, const char* from, size_t count, off_t offset);
ssize_t copyRange(int from, loff_t* fromOffset, int to, loff_t* toOffset, size_t count);
int truncate(int fd, off_t length);
int syncData(int fd);
// Gives the open file `fd` (one made without a name) the name `name`.
int linkOpenFile(int fd, const QByteArray& name);
int unlink(const QByteArray& name);

// rename(2) over an existing target, then the sync of the target's folder, so that the new name
// survives a power cut; throws the runtime's error on failure.
void rename(const QString& from, const QString& to);
// The same where no file is named `to`; false, and nothing done, where one is.
bool renameIfFree(const QString& from, const QString& to);
// unlink(2); throws the runtime's error on failure.
void remove(const QString& path);
// Makes the names in the folder that holds `path` durable.
void syncFolderOf(const QString& path);
// Takes the exclusive lock of the open file description `fd` (of the file `path`) without
// waiting: false while another holds it. Where the file system keeps no locks, there is none to
// take, and that counts as taken.
bool lockExclusive(int fd, const QString& path);
// Lets go of the lock of `fd`, where it holds one.
void unlock(int fd);
// fchown(2); false where this process may not give the file that owner or group.
bool changeOwner(int fd, uid_t owner, gid_t group, const QString& path);

// Tells the observer that an event handler returned, its writes on disk.
void handlerReturned();

}  // namespace rt::sys
