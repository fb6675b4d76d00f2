#pragma once

#include "students/student.h"

#include "rt/form.h"

namespace rt {
class ListBox;
}

namespace rostermake {

// Asks for five students, writes them as a new roster and lists the roster read back item by
// item, all before the window shows.
class Form1 : public rt::Form {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

  private:
    void Form_Load();

    rt::ListBox* List1;

    students::Студент ТекущийСтудент;
};

}  // namespace rostermake
