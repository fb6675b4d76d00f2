#pragma once

#include "rt/form.h"

class QListWidget;

namespace rosterview {

// Lists the roster's lines exactly as stored, read before the window shows.
class Form1 : public rt::Form {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

  private:
    void Form_Load();

    QListWidget* List1;
};

}  // namespace rosterview
