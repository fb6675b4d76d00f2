#pragma once

#include "rt/files.h"

#include <QByteArray>
#include <QByteArrayView>

// Fixed-length records by number and single bytes by position, both counted from 1. Reading past
// the end of the file is no error: a record comes back padded with spaces, a byte as 0.
namespace rt {

QByteArray getRecord(qint16 number, qint64 recordNumber);
// Writes one record; a shorter one is padded with spaces, a longer one is an error.
void putRecord(qint16 number, qint64 recordNumber, QByteArrayView bytes);

// A record type R gives `static R fromBytes(QByteArrayView)` and `QByteArray bytes() const`.
template <class Record>
void get(qint16 number, qint64 recordNumber, Record& record) {
    record = Record::fromBytes(getRecord(number, recordNumber));
}
template <class Record>
void put(qint16 number, qint64 recordNumber, const Record& record) {
    putRecord(number, recordNumber, record.bytes());
}

[[noreturn]] void throwBadPosition(qint16 number, qint64 position);

inline unsigned char getByte(qint16 number, qint64 position) {
    OpenFile& file = files().file(number, modes(Mode::Binary));
    if (position < 1) {
        throwBadPosition(number, position);
    }
    int byte = file.data().byteAt(position - 1);
    if (byte < 0) {
        file.readPastEnd = true;
        return 0;
    }
    return static_cast<unsigned char>(byte);
}

inline void putByte(qint16 number, qint64 position, unsigned char byte) {
    OpenFile& file = files().file(number, modes(Mode::Binary));
    if (position < 1) {
        throwBadPosition(number, position);
    }
    file.data().putByte(position - 1, static_cast<char>(byte));
}

}  // namespace rt
