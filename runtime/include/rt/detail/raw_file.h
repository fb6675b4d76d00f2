#pragma once

#include <QString>
#include <QtGlobal>

namespace rt {

// An open file descriptor and nothing more: positioned reads and writes straight to the system,
// every failure thrown as the runtime's error. Move-only; the destructor closes it.
class RawFile {
  public:
    enum class Create { No, IfMissing };

    // Opens `path` for reading, or for reading and writing when `writable`.
    static RawFile open(const QString& path, bool writable, Create create);
    // Creates a new, empty file beside `target`, to replace it in one step with replace(). Where
    // the file system allows, the file has no name until then, so a process killed before it
    // leaves nothing behind.
    static RawFile createBeside(const QString& target);

    RawFile(RawFile&& other) noexcept;
    RawFile& operator=(RawFile&& other) = delete;
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;
    ~RawFile();

    const QString& path() const { return path_; }
    bool isOpen() const { return fd_ >= 0; }

    // Reads up to `count` bytes at `offset`; fewer only at the end of the file.
    qint64 readAt(qint64 offset, char* into, qint64 count);
    // Writes all `count` bytes at `offset`.
    void writeAt(qint64 offset, const char* from, qint64 count);
    // Copies up to `count` bytes at `offset` into `target` at the same offset, inside the system,
    // so they never pass through this process. 0 at the end of the file, and also when the system
    // cannot copy between these two files: the caller then reads and writes them itself.
    qint64 copyInto(RawFile& target, qint64 offset, qint64 count);
    qint64 size() const;
    void truncate(qint64 length);
    void sync();
    // Starts writing these bytes to disk without waiting for them, so that the sync that follows
    // finds less to wait for. Only a hint: what fails here, sync() reports.
    void startWriteback(qint64 offset, qint64 count);
    // Copies the permission bits of the file at `path`, when there is one.
    void copyPermissionsFrom(const QString& path);
    // Puts this file, made by createBeside, in the place of `target` in one step (sync first).
    void replace(const QString& target);
    // Closes a file made by createBeside without replacing anything, and removes it.
    void discard();
    // Closes, reporting a failure that the destructor would have to swallow.
    void close();

  private:
    RawFile(int fd, QString path) : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    QString path_;
    // Made by createBeside and not yet in the place of its target.
    bool beside_ = false;
    // Such a file without a name; path_ is then the file it is to replace.
    bool unnamed_ = false;
};

}  // namespace rt
