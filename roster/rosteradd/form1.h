#pragma once

#include "students/student.h"

#include "rt/form.h"

namespace rosteradd {

// Asks for three more students and appends them to the roster; the window shown afterwards is
// empty.
class Form1 : public rt::Form {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

  private:
    void Form_Load();

    students::Студент ТекущийСтудент;
};

}  // namespace rosteradd
