#include "roster_file.h"

#include "rt/paths.h"
#include "rt/sequential.h"

namespace roster {

QString path() {
    return rt::programDirectory() + "\\ГруппаЭкономистов";
}

void writeLine(qint16 number, const students::Студент& student) {
    rt::write(number, {student.Фамилия.text(), student.Оценка.text()});
}

}  // namespace roster
