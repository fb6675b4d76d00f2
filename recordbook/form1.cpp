#include "form1.h"

namespace recordbook {

Form1::Form1(QWidget* parent) : rt::Form(parent) { setClientSizeTwips(4680, 3195); }

}  // namespace recordbook
