#pragma once

#include "rt/error.h"

#include <QString>

namespace rt {

// Maps an errno from a failed system call on `path` to the runtime's error.
[[noreturn]] void throwSystemError(int errnoValue, const QString& path);

}  // namespace rt
