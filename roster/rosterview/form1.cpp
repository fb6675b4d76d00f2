/*
 * Reads the roster line by line into the list while the form is being constructed. Lines are not
 * split into fields, so quotes, commas and padding appear as they are in the file.
 */
#include "form1.h"

#include "roster/roster_file.h"

#include "rt/files.h"
#include "rt/list_box.h"
#include "rt/sequential.h"

namespace rosterview {

Form1::Form1(QWidget* parent) : rt::Form(parent), List1(new rt::ListBox(this)) {
    setClientSizeTwips(4680, 3195);
    List1->setObjectName("List1");
    placeTwips(List1, 720, 720, 2655, 1425);
    List1->setAccessibleName("Строки файла группы");

    Form_Load();
}

void Form1::Form_Load() {
    rt::open(roster::path(), rt::Mode::Input, 1);
    List1->clear();
    while (!rt::eof(1)) {
        List1->addItem(rt::lineInput(1));
    }
    rt::close(1);
}

}  // namespace rosterview
