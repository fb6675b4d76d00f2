/*
 * Holds what the roster programs share: where the roster lies, how a student becomes a line, and
 * how input boxes number students from 1.
 */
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

QString whichStudent(int index, int count) {
    return QStringLiteral("студент %1 из %2").arg(index + 1).arg(count);
}

}  // namespace roster
