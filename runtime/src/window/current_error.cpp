/*
 * Turns the exception being handled into a RuntimeError by rethrowing it and catching it by type.
 */
#include "rt/detail/window/current_error.h"

#include <exception>
#include <new>

namespace rt {

RuntimeError currentError() {
    try {
        // Call this from a handler only: with no exception in flight, a bare throw ends the
        // program.
        throw;
    } catch (const RuntimeError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return RuntimeError(ErrorCode::OutOfMemory, QString());
    } catch (const std::exception& error) {
        return RuntimeError(ErrorCode::InternalError, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return RuntimeError(ErrorCode::InternalError, QString());
    }
}

}  // namespace rt
