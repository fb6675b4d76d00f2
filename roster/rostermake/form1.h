#pragma once

#include "rt/form.h"

namespace rostermake {

class Form1 : public rt::Form {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
};

}  // namespace rostermake
