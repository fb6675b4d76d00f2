#include "rt/detail/files/file_attributes.h"

#include "rt/detail/files/syscalls.h"
#include "rt/detail/files/system_error.h"

#include <QByteArrayList>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>

namespace rt {

namespace {

bool cannotHold(int error) {
    return error == ENOSYS || error == EOPNOTSUPP;
}

bool notAllowed(int error) {
    return error == EPERM || error == EACCES;
}

// The names of the extended attributes of `fd` that this process may see; none where the file
// system keeps none.
QByteArrayList attributeNames(const RawFile& file) {
    for (;;) {
        const ssize_t size = ::flistxattr(file.descriptor(), nullptr, 0);
        if (size < 0 && cannotHold(errno)) {
            return {};
        }
        if (size < 0) {
            throwSystemError(errno, file.path());
        }
        QByteArray names(size, Qt::Uninitialized);
        const ssize_t got =
            ::flistxattr(file.descriptor(), names.data(), static_cast<size_t>(names.size()));
        // Another name came meanwhile.
        if (got < 0 && errno == ERANGE) {
            continue;
        }
        if (got < 0) {
            throwSystemError(errno, file.path());
        }
        names.truncate(got);
        QByteArrayList list = names.split('\0');
        list.removeAll(QByteArray());
        return list;
    }
}

// The value of one; a null array where there is none.
QByteArray attributeValue(const RawFile& file, const QByteArray& name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(file.descriptor(), name.constData(), nullptr, 0);
        if (size < 0 && errno == ENODATA) {
            return {};
        }
        if (size < 0) {
            throwSystemError(errno, file.path());
        }
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::fgetxattr(file.descriptor(), name.constData(), value.data(),
                                        static_cast<size_t>(value.size()));
        if (got < 0 && errno == ERANGE) {
            continue;
        }
        if (got < 0) {
            throwSystemError(errno, file.path());
        }
        value.truncate(got);
        return value.isNull() ? QByteArray("") : value;
    }
}

// Each of `model`'s attributes onto `file`, and none that `model` lacks.
bool takeExtendedAttributes(RawFile& file, const RawFile& model) {
    const QByteArrayList wanted = attributeNames(model);
    for (const QByteArray& name : wanted) {
        const QByteArray value = attributeValue(model, name);
        if (value.isNull() || attributeValue(file, name) == value) {
            continue;
        }
        const int set = sys::setAttribute(file.descriptor(), name, value, file.path());
        if (set < 0 && notAllowed(-set)) {
            return false;
        }
        if (set < 0 && !cannotHold(-set)) {
            throwSystemError(-set, file.path());
        }
    }
    for (const QByteArray& name : attributeNames(file)) {
        if (wanted.contains(name)) {
            continue;
        }
        const int removed = sys::removeAttribute(file.descriptor(), name, file.path());
        if (removed < 0 && notAllowed(-removed)) {
            return false;
        }
        if (removed < 0 && -removed != ENODATA && !cannotHold(-removed)) {
            throwSystemError(-removed, file.path());
        }
    }
    return true;
}

bool takeMode(RawFile& file, mode_t mode) {
    const int changed = sys::changeMode(file.descriptor(), mode, file.path());
    if (changed < 0 && cannotHold(-changed)) {
        return true;
    }
    if (changed < 0 && -changed != EPERM) {
        throwSystemError(-changed, file.path());
    }
    // A refusal where the mode is right already, and a set-group-id bit that the system dropped
    // without a word, are told apart by what the file has now.
    return (file.status().st_mode & 07777) == mode;
}

}  // namespace

bool takeAttributes(RawFile& file, const RawFile& model) {
    const struct stat old = model.status();
    const struct stat mine = file.status();
    // The owner first: changing it may clear the set-id bits, which the mode then restores.
    if (old.st_uid != mine.st_uid || old.st_gid != mine.st_gid) {
        int changed = sys::changeOwner(file.descriptor(), old.st_uid, old.st_gid, file.path());
        if (changed == -EPERM && old.st_uid == mine.st_uid) {
            changed = sys::changeOwner(file.descriptor(), static_cast<uid_t>(-1), old.st_gid,
                                       file.path());
        }
        if (changed == -EPERM) {
            return false;
        }
        if (changed < 0 && !cannotHold(-changed)) {
            throwSystemError(-changed, file.path());
        }
    }
    // The ACL before the mode: setting an ACL sets the group bits from its mask.
    return takeExtendedAttributes(file, model) && takeMode(file, old.st_mode & 07777);
}

void takeCreateMode(RawFile& file) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    takeMode(file, 0666 & ~mask);
}

}  // namespace rt
