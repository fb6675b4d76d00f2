#include "rt/filesystem.h"

#include "rt/detail/files/host_lookup.h"
#include "rt/detail/files/raw_file.h"
#include "rt/detail/files/syscalls.h"
#include "rt/detail/files/system_error.h"
#include "rt/detail/statements/file_table.h"
#include "rt/error.h"
#include "rt/paths.h"

#include <sys/stat.h>
#include <cerrno>
#include <memory>

namespace rt {

namespace {

struct stat statOrThrow(const QString& path) {
    struct stat info {};
    if (::stat(sys::encodedName(path).constData(), &info) != 0) {
        throwSystemError(errno, path);
    }
    return info;
}

}  // namespace

qint64 fileLength(const QString& path) {
    return statOrThrow(hostPath(path)).st_size;
}

qint64 length(qint16 number) {
    return files().file(number, ~0).data().size();
}

QString existingName(const QString& path) {
    const QString file = hostPath(path);
    return kindOf(file) == NameKind::File ? fileNameOf(file) : QString();
}

void remove(const QString& path) {
    QString file = hostPath(path);
    std::optional<RawFile> held = RawFile::hold(file);
    sys::remove(file);
}

namespace {

// Puts a copy of `input` in the place of `to` in one step: a new file beside it, given the mode
// and owner of the file it replaces, `old` (of `input` where there is none), and on disk before
// it takes that place.
void replaceWithCopy(RawFile& input, const QString& to, const std::optional<RawFile>& old) {
    RawFile copy = RawFile::createBeside(to);
    try {
        copy.takeAttributesOf(old ? *old : input, old.has_value());
        constexpr qint64 kBlock = 1 << 20;
        std::unique_ptr<char[]> block;
        bool inSystem = true;
        for (qint64 offset = 0;;) {
            qint64 got = inSystem ? input.copyInto(copy, offset, kBlock) : 0;
            if (got == 0) {
                // The end, or files the system cannot copy between: through memory from here on.
                inSystem = false;
                if (!block) {
                    block = std::make_unique_for_overwrite<char[]>(kBlock);
                }
                got = input.readAt(offset, block.get(), kBlock);
                if (got == 0) {
                    break;
                }
                copy.writeAt(offset, block.get(), got);
            }
            // The disk writes one block while the next is copied.
            copy.startWriteback(offset, got);
            offset += got;
        }
        copy.sync();
        copy.replace(to);
        copy.close();
    } catch (...) {
        copy.discard();
        throw;
    }
}

}  // namespace

void copyReplacing(const QString& source, const QString& target) {
    QString from = hostPath(source);
    QString to = replacedFile(hostPath(target));
    // Neither file is another program's to write while the copy is made and takes its place.
    std::optional<RawFile> held = RawFile::hold(from);
    if (!held) {
        throwSystemError(ENOENT, from);
    }
    std::optional<RawFile> old = RawFile::hold(to);
    replaceWithCopy(*held, to, old);
}

void moveReplacing(const QString& from, const QString& to) {
    QString source = hostPath(from);
    QString target = replacedFile(hostPath(to));
    std::optional<RawFile> moving = RawFile::hold(source);
    if (!moving) {
        throwSystemError(ENOENT, source);
    }
    std::optional<RawFile> old = RawFile::hold(target);
    if (old) {
        moving->takeAttributesOf(*old, true);
    }
    // On disk before it takes the old file's place, or a crash could leave neither.
    moving->sync();
    try {
        sys::rename(source, target);
    } catch (const RuntimeError& error) {
        if (error.systemError() != EXDEV) {
            throw;
        }
        // Onto another file system (a file its owner linked there), as mv moves: a copy made
        // beside the target takes its place, and only then does the source go.
        replaceWithCopy(*moving, target, old);
        sys::remove(source);
    }
}

}  // namespace rt
