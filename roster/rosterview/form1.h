#pragma once

#include "rt/form.h"

namespace rt {
class ListBox;
}

namespace rosterview {

// Lists the roster's lines exactly as stored, read before the window shows.
class Form1 : public rt::Form {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

  private:
    void Form_Load();

    rt::ListBox* List1;
};

}  // namespace rosterview
