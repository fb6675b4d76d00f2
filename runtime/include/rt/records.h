#pragma once

#include "rt/detail/open_file.h"
#include "rt/files.h"

#include <QByteArray>
#include <QByteArrayView>

// Fixed-length records by number and single bytes by position, both counted from 1. Reading past
// the end of the file is no error: a record comes back padded with spaces, a byte as 0.
namespace rt {

QByteArray getRecord(qint16 number, qint64 recordNumber);
// Reads one record into `into`, which holds the file's record length (recordLength()).
void readRecord(qint16 number, qint64 recordNumber, char* into);
qint64 recordLength(qint16 number);
// Writes one record; a shorter one is padded with spaces, a longer one is an error.
void putRecord(qint16 number, qint64 recordNumber, QByteArrayView bytes);

// A record type R gives `static R fromBytes(QByteArrayView)` and `QByteArray bytes() const`, or
// `kRecordLength` and `void encodeInto(char*) const`.
template <class Record>
void get(qint16 number, qint64 recordNumber, Record& record) {
    // Short records, the usual ones, are read without an allocation.
    constexpr qint64 kOnStack = 256;
    qint64 length = recordLength(number);
    if (length > kOnStack) {
        record = Record::fromBytes(getRecord(number, recordNumber));
        return;
    }
    char bytes[kOnStack];
    readRecord(number, recordNumber, bytes);
    record = Record::fromBytes(QByteArrayView(bytes, length));
}
template <class Record>
void put(qint16 number, qint64 recordNumber, const Record& record) {
    // A record that can encode itself in place is written without an allocation.
    if constexpr (requires(char* out) { record.encodeInto(out); }) {
        char bytes[Record::kRecordLength];
        record.encodeInto(bytes);
        putRecord(number, recordNumber, QByteArrayView(bytes, Record::kRecordLength));
    } else {
        putRecord(number, recordNumber, record.bytes());
    }
}

[[noreturn]] void throwBadPosition(qint16 number);

inline unsigned char getByte(qint16 number, qint64 position) {
    OpenFile& file = files().file(number, modes(Mode::Binary));
    if (position < 1) {
        throwBadPosition(number);
    }
    int byte = file.data().byteAt(position - 1);
    if (byte < 0) {
        file.setReadPastEnd(true);
        return 0;
    }
    return static_cast<unsigned char>(byte);
}

inline void putByte(qint16 number, qint64 position, unsigned char byte) {
    OpenFile& file = files().file(number, modes(Mode::Binary));
    if (position < 1) {
        throwBadPosition(number);
    }
    file.data().putByte(position - 1, static_cast<char>(byte));
}

}  // namespace rt
