/*
 * Reads and writes fixed-length records, numbered from 1, in files opened in Random mode.
 */
#include "rt/records.h"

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

QByteArray getRecord(qint16 number, qint64 recordNumber) {
    OpenFile& file = recordFile(number, recordNumber);
    // Filled with blanks first, so what a short read leaves out comes back as spaces.
    QByteArray record(file.recordLength(), ' ');
    qint64 got =
        file.data().read((recordNumber - 1) * file.recordLength(), record.data(), record.size());
    file.readPastEnd = got < record.size();
    return record;
}

void putRecord(qint16 number, qint64 recordNumber, QByteArrayView bytes) {
    OpenFile& file = recordFile(number, recordNumber);
    // Longer data is refused rather than cut, since it would run into the next record; shorter
    // data is padded with blanks.
    if (bytes.size() > file.recordLength()) {
        throw RuntimeError(ErrorCode::BadRecordLength, file.path());
    }
    QByteArray record(bytes.data(), bytes.size());
    record.resize(file.recordLength(), ' ');
    file.data().write((recordNumber - 1) * file.recordLength(), record.constData(), record.size());
}

void throwBadPosition(qint16 number, qint64 position) {
    Q_UNUSED(position);
    // All mode bits are set, so that the mode does not keep the file from being found for its
    // path.
    throw RuntimeError(ErrorCode::BadRecordNumber, files().file(number, ~0).path());
}

}  // namespace rt
