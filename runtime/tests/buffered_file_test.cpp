// The buffer window of a file: whatever way a read or a write takes (inside the window, across its
// edge, past the end, larger than the buffer), the file and every read must hold what a plain
// array would.
#include "rt/detail/files/buffered_file.h"
#include "rt/test_support.h"

#include <functional>
#include <random>

namespace {

using rt::BufferedFile;

constexpr qint64 kBuffer = BufferedFile::kBufferSize;

class BufferedFileTest : public rt::testing::ProgramFolderTest {
  protected:
    BufferedFile openData(const QByteArray& content) {
        writeFile("data", content);
        return BufferedFile(
            rt::RawFile::open(pathOf("data"), rt::RawFile::Access::Write, rt::RawFile::Create::No));
    }
};

// A file and the plain array it must equal, written and read alike.
struct Modelled {
    BufferedFile& file;
    QByteArray model;

    void write(qint64 offset, const QByteArray& bytes) {
        file.write(offset, bytes.constData(), bytes.size());
        if (offset + bytes.size() > model.size()) {
            model.resize(offset + bytes.size(), '\0');
        }
        model.replace(offset, bytes.size(), bytes);
    }
    void putByte(qint64 offset, char byte) { write(offset, QByteArray(1, byte)); }
    // Reads `count` bytes at `offset` by every way there is, each checked against the model.
    void expectRead(qint64 offset, qint64 count) {
        const QByteArray expected = model.mid(offset, count);
        QByteArray read(count, '?');
        read.truncate(file.read(offset, read.data(), count));
        EXPECT_EQ(read, expected) << "read at " << offset;
        const std::string_view window = file.window(offset);
        EXPECT_EQ(
            QByteArray(window.data(), static_cast<qsizetype>(window.size())).left(expected.size()),
            expected.left(static_cast<qsizetype>(window.size())))
            << "window at " << offset;
        EXPECT_EQ(file.byteAt(offset),
                  offset < model.size() ? static_cast<unsigned char>(model[offset]) : -1)
            << "byte at " << offset;
        EXPECT_EQ(file.size(), model.size());
    }
};

QByteArray filled(qint64 count, char first) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>(first + i % 26);
    }
    return bytes;
}

// A write of a buffer's size or more goes to the file directly; what the window holds that is
// dirty must reach the file before it, wherever the two lie.
TEST_F(BufferedFileTest, AWriteLargerThanTheBufferComesAfterWhatTheWindowHeld) {
    struct Case {
        const char* name;
        QByteArray content;
        std::function<void(Modelled&)> steps;
    };
    const Case cases[] = {
        {"a short line, then a long one after it",
         {},
         [](Modelled& f) {
             f.write(0, "first\r\n");
             f.write(7, filled(70'000, 'a'));
         }},
        {"a byte changed, then a long write over it", filled(3 * kBuffer, 'A'),
         [](Modelled& f) {
             f.putByte(10, '!');
             f.write(0, filled(kBuffer, 'a'));
         }},
        {"a long write, then a short one inside it", filled(kBuffer, 'A'),
         [](Modelled& f) {
             f.write(100, filled(2 * kBuffer, 'a'));
             f.write(kBuffer, "inside");
         }},
        {"bytes appended, then a long write before them",
         {},
         [](Modelled& f) {
             f.write(2 * kBuffer, "tail");
             f.write(kBuffer - 3, filled(kBuffer + 3, 'a'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BufferedFile file = openData(c.content);
        Modelled modelled{file, c.content};
        c.steps(modelled);
        file.close();
        EXPECT_EQ(bytesOf("data"), modelled.model);
    }
}

// Reads and writes of every size at random places, many of them at the window's edges and the
// file's end.
TEST_F(BufferedFileTest, EveryWayInAndOutMatchesAPlainArray) {
    const QByteArray content = filled(2 * kBuffer + 100, 'A');
    BufferedFile file = openData(content);
    Modelled modelled{file, content};
    std::mt19937 random(2212);
    const qint64 sizes[] = {1, 2, 23, kBuffer - 1, kBuffer, kBuffer + 1, 2 * kBuffer + 7};
    for (int step = 0; step < 600; ++step) {
        const qint64 size = step % 4 == 0 ? sizes[random() % std::size(sizes)]
                                          : static_cast<qint64>(random() % 40) + 1;
        const qint64 end = modelled.model.size();
        const qint64 places[] = {0,
                                 kBuffer - 1,
                                 kBuffer,
                                 end - 1,
                                 end,
                                 end + 5,
                                 static_cast<qint64>(random() % static_cast<quint64>(end + 1))};
        const qint64 offset = std::max<qint64>(
            places[random() % std::size(places)] - static_cast<qint64>(random() % 3), 0);
        SCOPED_TRACE(::testing::Message() << "step " << step << ": " << size << " at " << offset);
        switch (random() % 4) {
            case 0:
                modelled.write(offset, filled(size, static_cast<char>('a' + step % 26)));
                break;
            case 1:
                modelled.putByte(offset, static_cast<char>(step));
                break;
            case 2:
                file.flush();
                break;
            default:
                break;
        }
        modelled.expectRead(offset, size);
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    // Closing writes what the window still holds.
    modelled.putByte(modelled.model.size(), '.');
    file.close();
    EXPECT_EQ(bytesOf("data"), modelled.model);
}

}  // namespace
