#pragma once

#include "rt/detail/files/raw_file.h"

namespace rt {

// Gives `file` the owner, group, mode, ACL and extended attributes of `model`, as far as the file
// system holds them: one it cannot hold (ENOSYS, EOPNOTSUPP, or EPERM where the value is right
// already) is skipped. False where one it holds could not be given, as for another user's file
// when this process is neither root nor its owner; a failure of the system is thrown.
[[nodiscard]] bool takeAttributes(RawFile& file, const RawFile& model);

// Gives `file` the mode that a plain create would give it.
void takeCreateMode(RawFile& file);

}  // namespace rt
