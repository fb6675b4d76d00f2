#pragma once

#include "rt/detail/files/syscalls.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace rt {

// An open file descriptor and nothing more: positioned reads and writes straight to the system,
// every failure thrown as the runtime's error. Move-only; the destructor closes it.
//
// Only regular files are opened: a named pipe, a device or a folder is error 75 at once, never
// waited on. A file open to write is locked (an exclusive lock of its open file description) for
// as long as it is open, so that no other program writes, removes or replaces it meanwhile: the
// other program's open, or hold(), is error 70 at once. The system drops the lock when the
// process ends, however it ends.
class RawFile {
  public:
    enum class Access {
        Read,
        Write,
        // Writing, every write at the end of the file as it is at that moment.
        Append,
    };
    enum class Create { No, IfMissing };

    static RawFile open(const QString& path, Access access, Create create);
    // The file named `path`, open to read and locked as a writer locks it, to remove, rename or
    // replace it while no other program has it open to write; none when there is no such file.
    static std::optional<RawFile> hold(const QString& path);
    // Creates a new, empty file beside `target`, to replace it in one step with replace(). Where
    // the file system allows, the file has no name until then, so a process killed before it
    // leaves nothing behind.
    static RawFile createBeside(const QString& target);

    RawFile(RawFile&& other) noexcept;
    RawFile& operator=(RawFile&& other) = delete;
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;
    ~RawFile();

    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
    // Whether this open made the file: it was created here, exclusively, and no other program's
    // file of that name was taken for it.
    [[nodiscard]] bool created() const { return created_; }
    [[nodiscard]] sys::FileId id() const { return sys::idOf(fd_); }
    // Whether the file still has a name: one removed meanwhile has none.
    [[nodiscard]] bool isNamed() const;
    // Whether bytes were written or cut through this handle since its last sync().
    [[nodiscard]] bool hasUnsyncedWrites() const { return unsynced_; }

    // Reads up to `count` bytes at `offset`; fewer only at the end of the file.
    qint64 readAt(qint64 offset, char* into, qint64 count);
    // Writes all `count` bytes at `offset`.
    void writeAt(qint64 offset, const char* from, qint64 count);
    // Copies up to `count` bytes at `offset` into `target` at the same offset, inside the system,
    // so they never pass through this process. 0 at the end of the file, and also when the system
    // cannot copy between these two files: the caller then reads and writes them itself.
    qint64 copyInto(RawFile& target, qint64 offset, qint64 count);
    [[nodiscard]] qint64 size() const;
    void truncate(qint64 length);
    void sync();
    // Starts writing these bytes to disk without waiting for them, so that the sync that follows
    // finds less to wait for. Only a hint: what fails here, sync() reports.
    void startWriteback(qint64 offset, qint64 count);
    // Gives this file the mode of `model`, and with `owner` also its owner and group, as far as
    // this process may set them (as root, always; otherwise the group, where it is one of ours).
    void takeAttributesOf(const RawFile& model, bool owner);
    // Gives this file the mode that a plain create would give it.
    void takeCreateMode();
    // Puts this file, made by createBeside, in the place of `target` in one step (sync first).
    void replace(const QString& target);
    // Names this file, made by createBeside, `target`, where no file has that name yet; false,
    // and the file still unplaced, where one has.
    bool placeIfFree(const QString& target);
    // Closes a file made by createBeside without replacing anything, and removes it.
    void discard();
    // Lets go of the lock of a file open to write, which stays open.
    void unlock();
    // Closes, reporting a failure that the destructor would have to swallow.
    void close();

  private:
    RawFile(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    static std::optional<RawFile> openRegular(const QString& path, int flags, bool locked);
    void lockAsItsMaker();
    bool place(const QString& target, bool overExisting);

    int fd_ = -1;
    QString path_;
    // Made by createBeside and not yet in the place of its target.
    bool beside_ = false;
    // Such a file without a name; path_ is then the file it is to replace.
    bool unnamed_ = false;
    bool created_ = false;
    bool unsynced_ = false;
};

// The file that replacing `path` replaces: the end of its chain of symbolic links, so that the
// links survive. (A hard link cannot: it keeps the old file.)
QString replacedFile(const QString& path);

// Removes the files that replaces of `target` left beside it, named "TARGET.~replacing-…", when
// killed between naming them and the rename; one that a running program holds stays.
void removeLeftCopiesOf(const QString& target);

}  // namespace rt
