#pragma once

#include <QtGlobal>

// The programs' whole numbers are 32 bits wide: a value that does not fit is the runtime's
// error 6, never a number wrapped round.
namespace rt {

// The 32-bit whole number nearest to `value` (a half goes to the even one); error 6 when it does
// not fit.
qint32 toInt32(double value);
// a + b; error 6 when the sum does not fit.
qint32 add(qint32 a, qint32 b);

}  // namespace rt
