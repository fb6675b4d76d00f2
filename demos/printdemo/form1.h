#pragma once

#include "rt/form.h"

namespace printdemo {

// Writes the Print-style example file "C:\Новый" before the window shows; the window is empty.
class Form1 : public rt::Form {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

  private:
    void Form_Load();
};

}  // namespace printdemo
