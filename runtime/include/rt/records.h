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

namespace detail {
unsigned char getByteSlow(qint16 number, qint64 position);
void putByteSlow(qint16 number, qint64 position, unsigned char byte);
}  // namespace detail

// A byte at a buffered position is a comparison and a load, or a store, inline; the rest (refill,
// flush, every check and its error) is out of line. The position goes unsigned, so that one
// below 1 wraps around and misses like any other position outside the window.
inline unsigned char getByte(qint16 number, qint64 position) {
    int byte = files().byteWindow(number).byteAt(static_cast<quint64>(position) - 1);
    if (byte >= 0) [[likely]] {
        return static_cast<unsigned char>(byte);
    }
    return detail::getByteSlow(number, position);
}

inline void putByte(qint16 number, qint64 position, unsigned char byte) {
    if (!files().byteWindow(number).putByte(static_cast<quint64>(position) - 1, byte))
        [[unlikely]] {
        detail::putByteSlow(number, position, byte);
    }
}

}  // namespace rt
