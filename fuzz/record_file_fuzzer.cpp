// A record file of arbitrary bytes, as the record book opens it: every record reads back as its
// 23 bytes (the last one padded with spaces, those past the end blank), and a record-by-record
// copy, as a deletion makes, holds the same bytes.
#include "fuzz_support.h"

#include "rt/detail/files/buffered_file.h"
#include "rt/files.h"
#include "rt/records.h"
#include "rt/sequential.h"
#include "students/student.h"

namespace {

constexpr qint64 kLength = students::Студент::kRecordLength;

QByteArray paddedToRecords(QByteArray bytes) {
    bytes.resize((bytes.size() + kLength - 1) / kLength * kLength, ' ');
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = fuzz::scratchPath("records");
    static const QString copyPath = fuzz::scratchPath("records.tmp");
    // Blank records, so that the next record straddles the end of the first window.
    static const QByteArray prefix(rt::BufferedFile::kBufferSize / kLength * kLength, ' ');
    const QByteArray content = fuzz::contentOf(data, size, prefix);
    const QByteArray expected = paddedToRecords(content);
    fuzz::writeFile(path, content);
    fuzz::removeFile(copyPath);

    rt::open(path, rt::Mode::Random, 1, kLength);
    rt::open(copyPath, rt::Mode::Random, 2, kLength);
    const qint64 records = expected.size() / kLength;
    for (qint64 n = 1; n <= records + 1; ++n) {
        students::Студент student;
        rt::get(1, n, student);
        QByteArray bytes =
            n <= records ? expected.mid((n - 1) * kLength, kLength) : QByteArray(kLength, ' ');
        if (student.bytes() != bytes) {
            fuzz::fail("a record reads back as its bytes");
        }
        if (rt::eof(1) != (n * kLength > content.size())) {
            fuzz::fail("the end of the file is met by the first record not wholly in it");
        }
        if (n <= records) {
            rt::put(2, n, student);
        }
    }
    rt::close(2);
    rt::close(1);
    if (fuzz::readFile(copyPath) != expected || fuzz::readFile(path) != content) {
        fuzz::fail("a record-by-record copy holds the same records, and reading changes nothing");
    }
    return 0;
}
