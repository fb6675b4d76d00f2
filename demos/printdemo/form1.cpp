#include "form1.h"

#include "rt/files.h"
#include "rt/sequential.h"

namespace printdemo {

Form1::Form1(QWidget* parent) : rt::Form(parent) {
    setClientSizeTwips(4680, 3195);

    Form_Load();
}

void Form1::Form_Load() {
    rt::open("C:\\Новый", rt::Mode::Output, 1);
    rt::print(1, {"Тест"});
    rt::print(1, {});
    rt::print(1, {"Зона 1", rt::NextZone{}, "Зона 2", rt::Spaces{3}, "3 пробела"});
    rt::close(1);
}

}  // namespace printdemo
