#pragma once

#include <QString>

namespace rt {

// The user's home folder: HOME, or where that is unset or empty, as the C library's own tools do,
// the folder the password database gives this user (Qt would give "/"). Empty when there is none
// but the root of the file system.
QString homeFolder();

}  // namespace rt
