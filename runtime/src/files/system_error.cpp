/*
 * Turns an errno value into the runtime's own error and throws it.
 */
#include "rt/detail/files/system_error.h"

#include <cerrno>

namespace rt {

// Never returns. Expects a positive errno, so a negative result from rt::sys has to be negated
// first. Errors without a case, such as EIO, become IoError, and the number itself travels along
// in the exception, so that those sharing a code can still be told apart.
void throwSystemError(int errnoValue, const QString& path) {
    ErrorCode code = ErrorCode::IoError;
    switch (errnoValue) {
        case ENOENT:
            code = ErrorCode::FileNotFound;
            break;
        case ENOTDIR:
            code = ErrorCode::PathNotFound;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            code = ErrorCode::PermissionDenied;
            break;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            code = ErrorCode::DiskFull;
            break;
        case EISDIR:
        case ENXIO:
        case ENODEV:
        case ENAMETOOLONG:
        case ELOOP:
        case EINVAL:
            code = ErrorCode::PathFileAccess;
            break;
        case EMFILE:
        case ENFILE:
            code = ErrorCode::TooManyFiles;
            break;
        default:
            break;
    }
    throw RuntimeError(code, path, errnoValue);
}

}  // namespace rt
