#pragma once

#include "rt/error.h"

namespace rt {

// The runtime's error for the exception being handled: a runtime error as it is, memory running
// out as error 7, anything else as error 51.
RuntimeError currentError();

}  // namespace rt
