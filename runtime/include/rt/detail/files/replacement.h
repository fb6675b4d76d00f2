#pragma once

#include "rt/detail/files/folder_entry.h"
#include "rt/detail/files/raw_file.h"

#include <QString>

#include <optional>

namespace rt {

// A file's new content taking the old content's place in one step: at every moment, and after a
// kill or a power cut, the file holds its old content or the whole new one. The new file is made
// beside the old one, given its owner, group, mode, ACL and extended attributes, synced, and
// renamed over it, and the folder is synced. Where a new file cannot be given all of them (another
// user's file, written by one who is neither root nor its owner), the old file is rewritten in
// place instead (rewriteInPlace), so that it stays its owner's. The file replaced is the one at
// the end of the user's own links, which stay links.
//
// The old file is held (RawFile::hold) from the start until its place is taken, so that no other
// program writes it meanwhile.
class Replacement {
  public:
    // The replace of the file that `path` names, or of none where there is no file yet. With
    // `mustBeWritable`, a file that this user may not write is error 70.
    static Replacement of(const QString& path, bool mustBeWritable);

    // A new, empty file beside the old one, for the new content.
    RawFile newFile();
    // Puts the content of `content`, made by newFile() and written, in the old file's place. It is
    // given the old file's attributes first (after its writes, which may clear set-id bits), and
    // becomes the file; where it cannot have them all, the old file is rewritten in place with it.
    void commit(RawFile& content);
    // As commit(), for a file that has a name of its own, `from`, in a folder; that name goes.
    // Onto another file system, where no rename reaches, a copy beside the target is committed
    // first, as mv moves a file.
    void commitMove(RawFile& content, const FolderEntry& from);
    // Names `content`, made by newFile(), after the target only if no file has that name yet:
    // false, and nothing done, where one has.
    bool commitIfFree(RawFile& content);

  private:
    Replacement(FolderEntry target, std::optional<RawFile> old)
        : target_(std::move(target)), old_(std::move(old)) {}
    // Gives `file` the old file's attributes; where it cannot have them all, the old file is to
    // be rewritten in place.
    void adopt(RawFile& file);
    // Gives the file the target's name, over whatever has it now or only where none has.
    bool place(RawFile& file, bool overExisting);
    void syncTargetFolder() const;

    FolderEntry target_;
    std::optional<RawFile> old_;
    bool inPlace_ = false;
};

// Removes what replaces of `target` left beside it when killed at the wrong moment: a new file
// named "NAME.~replacing-…" between its naming and the rename, and a copy of old content
// "NAME.~old-…" of a file that has been replaced since. One that a running program holds stays.
void removeLeftCopiesOf(const FolderEntry& target);

}  // namespace rt
