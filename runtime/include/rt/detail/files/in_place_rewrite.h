#pragma once

#include "rt/detail/files/folder_entry.h"
#include "rt/detail/files/raw_file.h"

#include <sys/types.h>

#include <optional>

// A file that a replace cannot give back to its owner (another user's, written by one who is
// neither root nor its owner) is rewritten in place instead, with the same promise: after a kill
// or a power cut it holds its old content or the whole new one. Its old content is first copied
// into a file beside it, "NAME.~old-INODE", which is synced and then named, the name synced too;
// then the file is written and synced; then the copy goes. The next open of the file puts the old
// content back from a copy so left.
namespace rt {

// What follows a file's name in the name of the copy of its old content, before its inode number.
inline constexpr char kOldContentInfix[] = ".~old-";

// Rewrites `target`, open to write and locked, with the bytes of `content`.
void rewriteInPlace(const FolderEntry& target, RawFile& file, RawFile& content);

// The copy of its old content that a rewrite of the file `inode` of `entry` left, open to read;
// none where there is none. Error 70 where the copy is neither the user's own nor root's: anyone
// who may write the folder could have put that text there.
std::optional<RawFile> leftOldContent(const FolderEntry& entry, ino_t inode);

// Puts the old content back into `file` (the file of `entry`, open to write and locked), synced,
// and removes the copy.
void putBack(const FolderEntry& entry, RawFile& file, RawFile& oldContent);

}  // namespace rt
