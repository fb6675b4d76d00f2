#pragma once

#include <QString>

#include <functional>

// The seam between the runtime and the operating system. Every write, sync, rename and delete the
// runtime makes passes through here, so that tests can make a chosen one fail as the disk would.
namespace rt::sys {

enum class Op { Open, Read, Write, Sync, Rename, Remove, Truncate };

// Returns the errno with which the operation must fail, or 0 to let it run.
using FaultHook = std::function<int(Op op, const QString& path)>;

// For tests only: installs a hook (an empty one removes it).
void setFaultHook(FaultHook hook);

// The errno an installed hook imposes on this operation, or 0.
int injectedFault(Op op, const QString& path);

// The on-disk name of a host path (UTF-8).
QByteArray encodedName(const QString& path);

// rename(2) over an existing target; throws the runtime's error on failure.
void rename(const QString& from, const QString& to);
// unlink(2); throws the runtime's error on failure.
void remove(const QString& path);

}  // namespace rt::sys
