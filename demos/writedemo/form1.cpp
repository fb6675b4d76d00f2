#include "form1.h"

#include "rt/counted.h"
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/paths.h"
#include "rt/sequential.h"

#include <QVariant>

namespace writedemo {

Form1::Form1(QWidget* parent) : rt::Form(parent) {
    setClientSizeTwips(4680, 3195);

    Form_Load();
}

void Form1::Form_Load() {
    rt::open("ЕщеПример", rt::Mode::Output, 1);
    rt::write(1, {"Пример", "использования"});
    rt::write(1, {"инструкции"}, rt::Ending::Separator);
    rt::write(1, {"Write"});
    QVariant Значение = 1;
    rt::write(1, {"Число", Значение});
    rt::close(1);

    // The window shows nothing of it; a screen reader reads what was written with the window.
    setAccessibleDescription(QStringLiteral("%1: записано %2, %3")
                                 .arg(rt::shownPath("ЕщеПример"), rt::counted(3, rt::kLines),
                                      rt::counted(rt::fileLength("ЕщеПример"), rt::kBytes)));
}

}  // namespace writedemo
