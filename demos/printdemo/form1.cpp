#include "form1.h"

#include "rt/counted.h"
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/paths.h"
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

    // The window shows nothing of it; a screen reader reads what was written with the window.
    setAccessibleDescription(QStringLiteral("%1: записано %2, %3")
                                 .arg(rt::shownPath("C:\\Новый"), rt::counted(3, rt::kLines),
                                      rt::counted(rt::fileLength("C:\\Новый"), rt::kBytes)));
}

}  // namespace printdemo
