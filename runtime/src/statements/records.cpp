/*
 * Reads and writes fixed-length records of Random files and single bytes of Binary files. Both
 * count from 1, and recordFile() and byteFile() check the mode and the lower bound before an
 * offset is computed. Reads beyond the end deliver filler and set the flag that eof() reports for
 * these modes.
 */
#include "rt/records.h"

#include "rt/error.h"

#include <algorithm>

namespace rt {

namespace {

OpenFile& recordFile(qint16 number, qint64 recordNumber) {
    OpenFile& file = files().file(number, modes(Mode::Random));
    if (recordNumber < 1) {
        throw RuntimeError(ErrorCode::BadRecordNumber, file.path());
    }
    return file;
}

}  // namespace

qint64 readRecord(qint16 number, qint64 recordNumber, char* into, qint64 room) {
    OpenFile& file = recordFile(number, recordNumber);
    qint64 length = file.recordLength();
    // A buffer too small for the record gets -1, with nothing read and the flag untouched.
    if (length > room) {
        return -1;
    }
    // Record 3 of length 100 starts at offset 200.
    qint64 got = file.data().read((recordNumber - 1) * length, into, length);
    if (got < length) {
        // A record cut short by the end of the file is completed with spaces; one wholly beyond it
        // is all spaces.
        std::fill(into + got, into + length, ' ');
    }
    file.setReadPastEnd(got < length);
    return length;
}

QByteArray getRecord(qint16 number, qint64 recordNumber) {
    OpenFile& file = recordFile(number, recordNumber);
    // May stay uninitialised, since readRecord() fills the whole length with file bytes or spaces.
    QByteArray record(file.recordLength(), Qt::Uninitialized);
    readRecord(number, recordNumber, record.data(), record.size());
    return record;
}

void putRecord(qint16 number, qint64 recordNumber, QByteArrayView bytes) {
    OpenFile& file = recordFile(number, recordNumber);
    // Longer data is refused rather than cut, as it would run into the next record. Shorter data
    // is padded below, so no old bytes of the record remain.
    if (bytes.size() > file.recordLength()) {
        throw RuntimeError(ErrorCode::BadRecordLength, file.path());
    }
    qint64 offset = (recordNumber - 1) * file.recordLength();
    if (bytes.size() == file.recordLength()) {
        file.data().write(offset, bytes.data(), bytes.size());
        return;
    }
    QByteArray record(bytes.data(), bytes.size());
    record.resize(file.recordLength(), ' ');
    file.data().write(offset, record.constData(), record.size());
}

// Copies the bytes that follow the given number of records, without splitting them into records
// again. With 2 records of length 10 in the source and 2 of length 16 in the target, byte 20 goes
// to offset 32 and byte 25 to 37. If the source ends at or before the start, nothing is copied.
void copyAfterRecords(qint16 from, qint64 fromRecords, qint16 to, qint64 toRecords) {
    OpenFile& source = files().file(from, modes(Mode::Random));
    OpenFile& target = files().file(to, modes(Mode::Random));
    const qint64 start = fromRecords * source.recordLength();
    const qint64 end = source.data().size();
    const qint64 into = toRecords * target.recordLength();
    for (qint64 offset = start; offset < end;) {
        std::string_view piece = source.data().window(offset);
        auto take = std::min<qint64>(end - offset, static_cast<qint64>(piece.size()));
        // The piece is the source's buffer: written through the target's, it stays valid.
        target.data().write(into + offset - start, piece.data(), take);
        offset += take;
    }
}

namespace detail {

namespace {

OpenFile& byteFile(qint16 number, qint64 position) {
    OpenFile& file = files().file(number, modes(Mode::Binary));
    if (position < 1) {
        throw RuntimeError(ErrorCode::BadRecordNumber, file.path());
    }
    return file;
}

}  // namespace

// Position 1 is offset 0. Past the end the result is 0, and the flag is set.
unsigned char getByteSlow(qint16 number, qint64 position) {
    OpenFile& file = byteFile(number, position);
    int byte = file.data().byteAt(position - 1);
    if (byte < 0) {
        file.setReadPastEnd(true);
        return 0;
    }
    return static_cast<unsigned char>(byte);
}

void putByteSlow(qint16 number, qint64 position, unsigned char byte) {
    byteFile(number, position).data().putByte(position - 1, static_cast<char>(byte));
}

}  // namespace detail

}  // namespace rt
