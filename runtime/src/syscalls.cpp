/*
 * Wraps renaming and unlinking so that failures become runtime errors, with an optional hook asked
 * before the system call. A nonzero answer from the hook is thrown as the system error and the
 * call is not made.
 */
#include "rt/detail/syscalls.h"

#include "rt/error.h"

#include <QFile>

#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace rt::sys {

namespace {
// A local static is built on first use, so start-up code may call this too.
FaultHook& hook() {
    static FaultHook installed;
    return installed;
}
}  // namespace

void setFaultHook(FaultHook newHook) {
    hook() = std::move(newHook);
}

int injectedFault(Op op, const QString& path) {
    return hook() ? hook()(op, path) : 0;
}

QByteArray encodedName(const QString& path) {
    return QFile::encodeName(path);
}

void rename(const QString& from, const QString& to) {
    if (int injected = injectedFault(Op::Rename, to)) {
        throwSystemError(injected, to);
    }
    if (::rename(encodedName(from).constData(), encodedName(to).constData()) != 0) {
        throwSystemError(errno, to);
    }
}

void remove(const QString& path) {
    if (int injected = injectedFault(Op::Remove, path)) {
        throwSystemError(injected, path);
    }
    if (::unlink(encodedName(path).constData()) != 0) {
        throwSystemError(errno, path);
    }
}

}  // namespace rt::sys
