#pragma once

#include "rt/detail/files/descriptor.h"
#include "rt/detail/files/folder_entry.h"
#include "rt/detail/files/syscalls.h"

#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

#include <optional>

namespace rt {

// An open file descriptor and nothing more: positioned reads and writes straight to the system,
// every failure thrown as the runtime's error naming the user's file. Move-only; the destructor
// closes it.
//
// A file is opened by its entry (FolderEntry), never through a link of another user: a name that
// turns into a link between the walk and the open is walked again. Only regular files are opened:
// a named pipe, a device or a folder is error 75 at once, never waited on. A file open to write
// is locked (a write lock of its open file description, which only a descriptor open for writing
// can take) for as long as it is open, so that no other program writes, removes or replaces it
// meanwhile: the other program's open, or hold(), is error 70 at once. The system drops the lock
// when the process ends, however it ends.
class RawFile {
  public:
    enum class Access {
        Read,
        Write,
        // Writing, every write at the end of the file as it is at that moment.
        Append,
    };
    enum class Create { No, IfMissing };

    // A file that is missing is error 53, unless it may be created: then it is made under its
    // name exclusively, never through a link, and createdAt() says where.
    static RawFile open(const QString& path, Access access, Create create);
    // The file of `entry`, to remove, rename, copy or replace it while no other program has it
    // open to write: open for writing where this user may write it, and locked as a writer locks
    // it; otherwise open to read, with a read lock, which keeps writers out as long as it is held
    // and needs no more than reading. None where there is no such file. `entry` is walked again
    // where its name turned into a link.
    static std::optional<RawFile> hold(FolderEntry& entry);
    // The file of `entry` open to read, without a lock; none where there is no such file.
    static std::optional<RawFile> read(FolderEntry& entry);
    // A new, empty file in the folder of `beside`, made to take its place (Replacement). Where the
    // file system allows, it has no name; otherwise it is named "NAME.~replacing-XXXXXX" beside
    // it, and removed with its handle unless it took the place. Its errors name `beside`'s path.
    // It has the mode a plain create gives, or `mode` where that is narrower.
    static RawFile createBeside(const FolderEntry& beside, mode_t mode = 0666);

    // What follows a file's name in the name of a file made beside it to take its place, for as
    // long as it has a name of its own: nothing a person would name a file, so that only such
    // files are ever removed as left behind.
    static constexpr char kBesideInfix[] = ".~replacing-";
    // Such a name beside `target`, with an end drawn at random.
    static QByteArray besideName(const QByteArray& target);

    RawFile(RawFile&& other) noexcept = default;
    RawFile& operator=(RawFile&& other) = delete;
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;
    ~RawFile() { discard(); }

    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] bool isOpen() const { return fd_.valid(); }
    [[nodiscard]] int descriptor() const { return fd_.get(); }
    [[nodiscard]] bool writable() const { return writable_; }
    // Where this open made the file (exclusively: no other program's file of that name was taken
    // for it), or null where the file was there before.
    [[nodiscard]] const FolderEntry* createdAt() const {
        return createdAt_ ? &*createdAt_ : nullptr;
    }
    [[nodiscard]] sys::FileId id() const { return sys::idOf(fd_.get()); }
    // Whether the file still has a name: one removed meanwhile has none.
    [[nodiscard]] bool isNamed() const;
    // Whether bytes were written or cut through this handle since its last sync().
    [[nodiscard]] bool hasUnsyncedWrites() const { return unsynced_; }
    // The name of a file made by createBeside, where the file system gave it one.
    [[nodiscard]] const FolderEntry* ownName() const { return ownName_ ? &*ownName_ : nullptr; }
    // A file made by createBeside now has the name of the file it replaced.
    void placed() { ownName_.reset(); }

    // Reads up to `count` bytes at `offset`; fewer only at the end of the file.
    qint64 readAt(qint64 offset, char* into, qint64 count);
    // Writes all `count` bytes at `offset`.
    void writeAt(qint64 offset, const char* from, qint64 count);
    // Copies up to `count` bytes at `offset` into `target` at the same offset, inside the system,
    // so they never pass through this process. 0 at the end of the file, and also when the system
    // cannot copy between these two files: the caller then reads and writes them itself.
    qint64 copyInto(RawFile& target, qint64 offset, qint64 count);
    // All of this file into `target` from its start, which then ends where this file does.
    void copyWholeInto(RawFile& target);
    [[nodiscard]] qint64 size() const;
    [[nodiscard]] struct stat status() const;
    void truncate(qint64 length);
    void sync();
    // Starts writing these bytes to disk without waiting for them, so that the sync that follows
    // finds less to wait for. Only a hint: what fails here, sync() reports.
    void startWriteback(qint64 offset, qint64 count);
    // Lets go of the lock of a file open to write, which stays open.
    void unlock();
    // Closes, reporting a failure that the destructor would have to swallow. A file made by
    // createBeside that never took a place is removed.
    void close();
    // Closes without a word, as the destructor does.
    void discard() noexcept;

  private:
    RawFile(int fd, QString path, bool writable)
        : fd_(fd), path_(std::move(path)), writable_(writable) {}
    // Opens `entry` with `flags`, creating it where `create`; locked with `lock` (F_WRLCK,
    // F_RDLCK, or none with F_UNLCK). None where it is missing and not to be created.
    static std::optional<RawFile> openEntry(FolderEntry& entry, int flags, bool create, short lock);
    // What an open does once it has a descriptor: only a regular file, locked with `lock` while
    // still the file of that name (false where it is not), what a rewrite left put back.
    bool settle(const FolderEntry& entry, const struct stat& info, short lock);
    // Opens the file of `entry` to write, which puts back what a rewrite in place left, unless a
    // rewrite holds it now.
    static void putBackAsAWriter(const FolderEntry& entry);
    void lock(short type);
    void removeOwnName();

    Descriptor fd_;
    QString path_;
    bool writable_ = false;
    bool unsynced_ = false;
    std::optional<FolderEntry> createdAt_;
    std::optional<FolderEntry> ownName_;
};

}  // namespace rt
