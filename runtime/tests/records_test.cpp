/*
 * Checks numbered records and positioned bytes in files opened by number, comparing what the
 * runtime returns and leaves on disk with known bytes. The larger tests repeat their accepted
 * writes on a byte array, check reads against it on the way, and compare the whole file with it at
 * the end. That last comparison comes after the file is closed, since written bytes may still wait
 * in a buffer before then. Records and byte positions count from 1, so record n starts at offset
 * (n - 1) * length.
 */
#include "rt/records.h"
#include "rt/detail/files/buffered_file.h"
#include "rt/detail/statements/file_table.h"
#include "rt/error.h"
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/fixed_string.h"
#include "rt/sequential.h"
#include "rt/test_support.h"

#include <random>

namespace {

using rt::Mode;

class RecordsTest : public rt::testing::ProgramFolderTest {
  protected:
    template <bool kOwnBytes>
    void expectRecordsOfTheFilesLength(qint64 fileLength);
};

// A record of two fields, which may say that its object is its bytes (the way without a buffer of
// its own) or not (the way through fromBytes and encodeInto).
template <bool kOwnBytes>
struct Pair {
    // The widths of the two fields together, 4 + 2; it must change with them and with the offsets
    // below.
    static constexpr qint64 kRecordLength = 6;
    static constexpr bool kIsItsBytes = kOwnBytes;
    rt::FixedString<4> name;
    rt::FixedString<2> code;

    // Fills six bytes, name at offsets 0 to 3 and code at 4 and 5; the caller provides the room.
    void encodeInto(char* out) const {
        name.encodeInto(out);
        code.encodeInto(out + 4);
    }
    // Takes short input too. first and sliced need a range inside the view, so both cuts depend on
    // its size: three bytes all go to name and code gets an empty view, while six are split four
    // and two.
    static Pair fromBytes(QByteArrayView bytes) {
        Pair pair;
        pair.name =
            rt::FixedString<4>::fromBytes(bytes.first(std::min<qsizetype>(bytes.size(), 4)));
        pair.code =
            rt::FixedString<2>::fromBytes(bytes.size() > 4 ? bytes.sliced(4) : QByteArrayView());
        return pair;
    }
    QByteArray bytes() const { return name.bytes() + code.bytes(); }
};

// Both ways of moving a record give the same: in the buffer and across its window edges, in a
// file of the record's own length, a shorter one (padded reads, writes refused) and a longer one
// (extra bytes ignored, writes padded).
template <bool kOwnBytes>
void RecordsTest::expectRecordsOfTheFilesLength(qint64 fileLength) {
    using Record = Pair<kOwnBytes>;
    constexpr qint64 kWindow = rt::BufferedFile::kBufferSize;
    QByteArray model(2 * kWindow + 5, '\0');
    for (qsizetype i = 0; i < model.size(); ++i) {
        // The letters run from a to w. A period of 23 shares no factor with the lengths 4, 6 and
        // 8, so neighbouring records differ and a read from the wrong place shows.
        model[i] = static_cast<char>('a' + i % 23);
    }
    writeFile("pairs", model);
    rt::open(pathOf("pairs"), Mode::Random, 1, fileLength);
    // Goes past the end on purpose. With 20 bytes and a length of 6 this gives 5: record 4 holds
    // two bytes and record 5 none.
    const qint64 records = model.size() / fileLength + 2;
    for (qint64 number = 1; number <= records; ++number) {
        // A buffer that held another record, as a program's does: a read leaves none of it.
        Record record = Record::fromBytes("######");
        rt::get(1, number, record);
        QByteArray stored = model.mid((number - 1) * fileLength, fileLength);
        // The first padding completes a record cut off by the end of the file, the second fits it
        // to the six bytes of Pair: "abcd" becomes "abcd" and two spaces, "abcdefgh" becomes
        // "abcdef".
        EXPECT_EQ(record.bytes(), stored.leftJustified(fileLength).leftJustified(6, ' ', true))
            << fileLength << " " << number;
        EXPECT_EQ(rt::eof(1), stored.size() < fileLength) << fileLength << " " << number;
        // Two records of three stay as they were, so a write that spills into a neighbour shows in
        // the final comparison.
        if (number % 3 != 0) {
            continue;
        }
        record.name = QStringLiteral("Юн");
        // Six bytes do not fit into a record of four. The model is left alone here, so the final
        // comparison also shows that a refused write changed nothing.
        if (fileLength < Record::kRecordLength) {
            EXPECT_THROW(rt::put(1, number, record), rt::RuntimeError);
            continue;
        }
        rt::put(1, number, record);
        // The model must reach the end of the record first, because replace only overwrites bytes
        // that exist.
        model.resize(std::max(model.size(), number * fileLength), '\0');
        model.replace((number - 1) * fileLength, fileLength,
                      record.bytes().leftJustified(fileLength));
    }
    Record last;
    // The size is read after the writes, which may have lengthened the file, and the division
    // drops a partial record at the end.
    rt::get(1, model.size() / fileLength, last);
    EXPECT_FALSE(rt::eof(1)) << "the last whole record, read after one past the end";
    rt::close(1);
    EXPECT_EQ(bytesOf("pairs"), model) << fileLength;
}

TEST_F(RecordsTest, RecordsByNumber) {
    rt::open(pathOf("r"), Mode::Random, 1, 5);
    // Record 2 goes first into an empty file, so the length of 10 already counts the room of
    // record 1, which is filled afterwards.
    rt::putRecord(1, 2, "bbbbb");
    EXPECT_EQ(rt::length(1), 10);
    rt::putRecord(1, 1, "aa");
    rt::close(1);
    EXPECT_EQ(bytesOf("r"), QByteArray("aa   bbbbb"));

    rt::open(pathOf("r"), Mode::Random, 1, 5);
    EXPECT_EQ(rt::getRecord(1, 2), QByteArray("bbbbb"));
    EXPECT_FALSE(rt::eof(1));
    // Reading past the end is no error: it gives a record of spaces and sets the end-of-file
    // state. Number 0 and data longer than the record do throw.
    EXPECT_EQ(rt::getRecord(1, 3), QByteArray("     "));
    EXPECT_TRUE(rt::eof(1));
    EXPECT_THROW((void)rt::getRecord(1, 0), rt::RuntimeError);
    EXPECT_THROW(rt::putRecord(1, 1, "toolong"), rt::RuntimeError);
}

TEST_F(RecordsTest, PartialLastRecordIsPaddedWithSpaces) {
    writeFile("r", "abcdefg");
    rt::open(pathOf("r"), Mode::Random, 1, 5);
    // Record 2 starts at offset 5, where only "fg" is left.
    EXPECT_EQ(rt::getRecord(1, 2), QByteArray("fg   "));
    EXPECT_TRUE(rt::eof(1));
}

TEST_F(RecordsTest, BytesByPosition) {
    writeFile("b", "xyz");
    rt::open(pathOf("b"), Mode::Binary, 1);
    EXPECT_EQ(rt::getByte(1, 1), 'x');
    EXPECT_EQ(rt::getByte(1, 3), 'z');
    EXPECT_FALSE(rt::eof(1));
    // A byte past the end reads as 0, which a stored zero could also give; only eof tells them
    // apart.
    EXPECT_EQ(rt::getByte(1, 4), 0);
    EXPECT_TRUE(rt::eof(1));
    rt::putByte(1, 2, 'Y');
    rt::putByte(1, 5, '!');
    EXPECT_EQ(rt::length(1), 5);
    EXPECT_THROW((void)rt::getByte(1, 0), rt::RuntimeError);
    rt::close(1);
    // Writing position 5 of a three-byte file leaves a zero at position 4. The explicit size keeps
    // that zero from ending the literal.
    EXPECT_EQ(bytesOf("b"), QByteArray("xYz\0!", 5));
}

// The buffer's window edges: sequential and scattered reads and writes across them must see and
// leave exactly what a plain array would.
TEST_F(RecordsTest, BufferedBytesMatchAPlainArrayAcrossWindowEdges) {
    constexpr qint64 kWindow = rt::BufferedFile::kBufferSize;
    QByteArray model(3 * kWindow + 100, '\0');
    for (qsizetype i = 0; i < model.size(); ++i) {
        model[i] = static_cast<char>(i * 7);
    }
    writeFile("b", model);
    rt::open(pathOf("b"), Mode::Binary, 1);
    std::mt19937 random(42);
    // Taken from the starting size; once writes lengthen the file, the last two lie inside it.
    const qint64 edges[] = {1,           kWindow - 1,  kWindow,         kWindow + 1,
                            2 * kWindow, model.size(), model.size() + 1};
    for (int step = 0; step < 4000; ++step) {
        // Every third step lands on an edge or one byte beside it, the others anywhere up to 40
        // bytes past the end.
        qint64 position =
            step % 3 == 0
                ? edges[random() % std::size(edges)] + static_cast<int>(random() % 3) - 1
                : static_cast<qint64>(random() % static_cast<quint64>(model.size() + 40)) + 1;
        // The edge at 1 less one would be 0, which is not a valid position.
        position = std::max<qint64>(position, 1);
        if (random() % 2 == 0) {
            auto byte = static_cast<unsigned char>(random());
            rt::putByte(1, position, byte);
            if (position > model.size()) {
                model.resize(position, '\0');
            }
            model[position - 1] = static_cast<char>(byte);
        } else {
            unsigned char expected =
                position <= model.size() ? static_cast<unsigned char>(model[position - 1]) : 0;
            ASSERT_EQ(rt::getByte(1, position), expected) << "at " << position;
        }
    }
    EXPECT_EQ(rt::length(1), model.size());
    rt::close(1);
    EXPECT_EQ(bytesOf("b"), model);
}

// Records of an odd length straddle the buffer's window edges; written in order, as a copy does,
// and scattered, they must leave exactly what a plain array would.
TEST_F(RecordsTest, RecordsAcrossWindowEdgesMatchAPlainArray) {
    constexpr qint64 kLength = 23;
    // Enough records to run past three windows; as 23 is odd, their starts drift against the
    // window edges.
    constexpr qint64 kRecords = 3 * rt::BufferedFile::kBufferSize / kLength + 5;
    auto recordOf = [](qint64 number, char fill) {
        // The number at the front makes each record distinct, so one stored in another's place is
        // noticed.
        return QByteArray::number(number).leftJustified(kLength, fill);
    };
    QByteArray model;
    rt::open(pathOf("r"), Mode::Random, 1, kLength);
    for (qint64 number = 1; number <= kRecords; ++number) {
        rt::putRecord(1, number, recordOf(number, '.'));
        model += recordOf(number, '.');
    }
    std::mt19937 random(7);
    for (int step = 0; step < 2000; ++step) {
        // Reaches up to three records past those written at first, so reads past the end and
        // growth can occur.
        qint64 number = static_cast<qint64>(random() % (kRecords + 3)) + 1;
        if (random() % 2 == 0) {
            QByteArray record = recordOf(number, static_cast<char>('a' + step % 26));
            rt::putRecord(1, number, record);
            model.resize(std::max(model.size(), number * kLength), ' ');
            model.replace((number - 1) * kLength, kLength, record);
        } else {
            QByteArray expected = model.mid((number - 1) * kLength, kLength);
            ASSERT_EQ(rt::getRecord(1, number), expected.leftJustified(kLength)) << number;
        }
    }
    rt::close(1);
    EXPECT_EQ(bytesOf("r"), model);
}

TEST_F(RecordsTest, RecordsOfTheirOwnBytesMoveAsOthersDo) {
    // The record's own length, then a shorter and a longer one.
    for (qint64 fileLength : {6, 4, 8}) {
        expectRecordsOfTheFilesLength<true>(fileLength);
        expectRecordsOfTheFilesLength<false>(fileLength);
    }
}

TEST_F(RecordsTest, WritesAreInTheFileOnceFlushed) {
    rt::open(pathOf("b"), Mode::Binary, 1);
    rt::open(pathOf("r"), Mode::Random, 2, 3);
    rt::putByte(1, 1, 'a');
    rt::putRecord(2, 1, "abc");
    // Both files stay open here, so it is the flush and not a close that brings the bytes to disk.
    rt::files().flushAll();
    EXPECT_EQ(bytesOf("b"), QByteArray("a"));
    EXPECT_EQ(bytesOf("r"), QByteArray("abc"));
}

TEST_F(RecordsTest, FailedWriteIsReported) {
    rt::open(pathOf("b"), Mode::Binary, 1);
    rt::putByte(1, 1, 'a');
    // Set up after putByte, which only buffers its byte; the write that fails is the one made by
    // close.
    rt::testing::FailNth failing(rt::sys::Op::Write, 1, EIO);
    try {
        rt::close(1);
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.code(), rt::ErrorCode::IoError);
        EXPECT_EQ(error.path(), pathOf("b"));
    }
    // Even a failed close must give up the file number.
    EXPECT_EQ(rt::freeFile(), 1);
}

}  // namespace
