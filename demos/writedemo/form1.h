#pragma once

#include "rt/form.h"

namespace writedemo {

// Writes the Write-style example file "ЕщеПример" in the current directory before the window
// shows; the window is empty.
class Form1 : public rt::Form {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

  private:
    void Form_Load();
};

}  // namespace writedemo
