#pragma once

#include "rt/detail/statements/file_table.h"
#include "rt/files.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <type_traits>

// Fixed-length records by number and single bytes by position, both counted from 1. Reading past
// the end of the file is no error: a record comes back padded with spaces, a byte as 0.
namespace rt {

[[nodiscard]] QByteArray getRecord(qint16 number, qint64 recordNumber);
// Reads one record into `into`, which has room for `room` bytes, and returns its length (the
// file's record length); reads nothing and returns -1 when the record would not fit.
qint64 readRecord(qint16 number, qint64 recordNumber, char* into, qint64 room);
// Writes one record; a shorter one is padded with spaces, a longer one is an error.
void putRecord(qint16 number, qint64 recordNumber, QByteArrayView bytes);

// Copies what record file `from` holds after its first `fromRecords` records (the piece of a record
// that a file not cut into whole records ends with, or nothing) to record file `to`, after its
// first `toRecords` records, byte for byte.
void copyAfterRecords(qint16 from, qint64 fromRecords, qint16 to, qint64 toRecords);

// A record type R gives `static R fromBytes(QByteArrayView)` and `QByteArray bytes() const`, or
// `kRecordLength` and `void encodeInto(char*) const`. One that also declares `kIsItsBytes`, being
// a plain object whose own bytes are the record (fixed-width fields of the code page and nothing
// else), moves between the file and itself in one copy, through no other buffer.
template <class Record>
concept RecordOfItsOwnBytes = requires {
    requires Record::kIsItsBytes;
    requires sizeof(Record) == Record::kRecordLength;
}
&&std::is_trivially_copyable_v<Record>;

namespace detail {
// The file open for records of `length` bytes under `number`, when record `recordNumber` is one
// it may hold; null otherwise, and the caller then takes the way that checks and reports.
inline OpenFile* fileOfRecords(qint16 number, qint64 recordNumber, qint64 length) {
    OpenFile* file = files().find(number);
    if (file == nullptr || file->mode() != Mode::Random || file->recordLength() != length ||
        recordNumber < 1) {
        return nullptr;
    }
    return file;
}
inline quint64 offsetOf(qint64 recordNumber, qint64 length) {
    return static_cast<quint64>(recordNumber - 1) * static_cast<quint64>(length);
}
}  // namespace detail

template <class Record>
void get(qint16 number, qint64 recordNumber, Record& record) {
    if constexpr (RecordOfItsOwnBytes<Record>) {
        auto* bytes = reinterpret_cast<char*>(&record);
        // A record in the buffer is one copy, of a length the compiler knows.
        OpenFile* file = detail::fileOfRecords(number, recordNumber, sizeof(Record));
        if (file != nullptr &&
            file->data().byteWindow().copyOut(detail::offsetOf(recordNumber, sizeof(Record)), bytes,
                                              kFixedCount<sizeof(Record)>)) {
            file->setReadPastEnd(false);
            return;
        }
        qint64 length = readRecord(number, recordNumber, bytes, sizeof(Record));
        if (length >= 0) {
            // A shorter record leaves the rest of the fields blank, as fromBytes does.
            std::fill(bytes + length, bytes + sizeof(Record), ' ');
            return;
        }
    } else {
        // Short records, the usual ones, are read without an allocation.
        char bytes[256];
        qint64 length = readRecord(number, recordNumber, bytes, sizeof bytes);
        if (length >= 0) {
            record = Record::fromBytes(QByteArrayView(bytes, length));
            return;
        }
    }
    record = Record::fromBytes(getRecord(number, recordNumber));
}
template <class Record>
void put(qint16 number, qint64 recordNumber, const Record& record) {
    if constexpr (RecordOfItsOwnBytes<Record>) {
        const auto* bytes = reinterpret_cast<const char*>(&record);
        OpenFile* file = detail::fileOfRecords(number, recordNumber, sizeof(Record));
        if (file == nullptr ||
            !file->data().byteWindow().copyIn(detail::offsetOf(recordNumber, sizeof(Record)), bytes,
                                              kFixedCount<sizeof(Record)>)) {
            putRecord(number, recordNumber, QByteArrayView(bytes, sizeof(Record)));
        }
    } else if constexpr (requires(char* out) { record.encodeInto(out); }) {
        // A record that can encode itself in place is written without an allocation.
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
[[nodiscard]] inline unsigned char getByte(qint16 number, qint64 position) {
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
