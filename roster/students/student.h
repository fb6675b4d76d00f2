#pragma once

#include "rt/fixed_string.h"

#include <QByteArray>
#include <QByteArrayView>

namespace students {

// One student of the register: a surname of 20 characters and a grade of 3, as the record book's
// 23-byte records and the roster's lines hold them.
struct Студент {
    static constexpr qint64 kRecordLength = 23;
    // The fields keep their code page bytes side by side, so this object's bytes are the record.
    static constexpr bool kIsItsBytes = true;

    rt::FixedString<20> Фамилия;
    rt::FixedString<3> Оценка;

    // The 23 bytes of a record: the surname, then the grade, in Windows-1251.
    [[nodiscard]] QByteArray bytes() const;
    void encodeInto(char* record) const;
    static Студент fromBytes(QByteArrayView record);
};

static_assert(sizeof(Студент) == Студент::kRecordLength);

}  // namespace students
