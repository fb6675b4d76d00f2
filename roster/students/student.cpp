/*
 * Packs a student into a fixed record and unpacks it, taking the split point from the surname
 * field's width.
 */
#include "student.h"

namespace students {

QByteArray Студент::bytes() const {
    // Left uninitialized because encodeInto() fills it all: 20 bytes of surname, then 3 of grade.
    QByteArray record(kRecordLength, Qt::Uninitialized);
    encodeInto(record.data());
    return record;
}

void Студент::encodeInto(char* record) const {
    Фамилия.encodeInto(record);
    Оценка.encodeInto(record + decltype(Фамилия)::kWidth);
}

Студент Студент::fromBytes(QByteArrayView record) {
    constexpr qsizetype kSurname = decltype(Фамилия)::kWidth;
    Студент student;
    student.Фамилия =
        rt::FixedString<20>::fromBytes(record.first(std::min(record.size(), kSurname)));
    student.Оценка = rt::FixedString<3>::fromBytes(
        record.size() > kSurname ? record.sliced(kSurname) : QByteArrayView());
    return student;
}

}  // namespace students
