#pragma once

#include "rt/form.h"

namespace spacesqueeze {

// Squeezes every run of spaces in "Game.txt" to one space while the window is created; the
// window itself is empty.
class Form1 : public rt::Form {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

  private:
    void Form_Load();
};

}  // namespace spacesqueeze
