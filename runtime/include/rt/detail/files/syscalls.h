#pragma once

#include "rt/detail/files/host_name.h"

#include <QString>

#include <sys/types.h>

#include <functional>

// The seam between the runtime and the operating system. Every write, sync, rename, delete and
// lock the runtime makes passes through here, so that tests can make a chosen one fail as the
// disk would, or watch the order they come in.
namespace rt::sys {

enum class Op { Open, Read, Write, Sync, Rename, Remove, Truncate, Lock, Chown, SyncFolder };

// Returns the errno with which the operation must fail, or 0 to let it run. For SyncFolder the
// path is the folder's.
using FaultHook = std::function<int(Op op, const QString& path)>;

// For tests only: installs a hook (an empty one removes it).
void setFaultHook(FaultHook hook);

// The errno an installed hook imposes on this operation, or 0.
int injectedFault(Op op, const QString& path);

// rename(2) over an existing target, then the sync of the target's folder, so that the new name
// survives a power cut; throws the runtime's error on failure.
void rename(const QString& from, const QString& to);
// The same where no file is named `to`; false, and nothing done, where one is.
bool renameIfFree(const QString& from, const QString& to);
// unlink(2); throws the runtime's error on failure.
void remove(const QString& path);
// Makes the names in the folder that holds `path` durable.
void syncFolderOf(const QString& path);
// Takes the exclusive lock of the open file description `fd` (of the file `path`) without
// waiting: false while another holds it. Where the file system keeps no locks, there is none to
// take, and that counts as taken.
bool lockExclusive(int fd, const QString& path);
// fchown(2); false where this process may not give the file that owner or group.
bool changeOwner(int fd, uid_t owner, gid_t group, const QString& path);

}  // namespace rt::sys
