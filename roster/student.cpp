/*
 * Converts a student to and from record bytes, splitting at byte 20; a shorter record leaves the
 * grade an empty view.
 */
#include "student.h"

QByteArray Студент::bytes() const {
    return Фамилия.bytes() + Оценка.bytes();
}

Студент Студент::fromBytes(QByteArrayView record) {
    Студент student;
    student.Фамилия =
        rt::FixedString<20>::fromBytes(record.first(std::min<qsizetype>(record.size(), 20)));
    student.Оценка =
        rt::FixedString<3>::fromBytes(record.size() > 20 ? record.sliced(20) : QByteArrayView());
    return student;
}
