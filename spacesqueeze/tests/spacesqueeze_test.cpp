/*
 * Runs the form's start-up on a Game.txt of known bytes and compares the whole file afterwards.
 * Constructing the form does the work, so each test prepares the folder first and checks it after,
 * with no window shown. The checks cover the bytes, the files left in the folder and the number of
 * read and write calls.
 */
#include "spacesqueeze/form1.h"

#include "rt/detail/files/syscalls.h"
#include "rt/test_support.h"

namespace {

class SpaceSqueezeTest : public rt::testing::ProgramFolderTest {
  protected:
    // Runs the program's start-up on "Game.txt" holding `bytes`; the squeezed file.
    QByteArray squeeze(const QByteArray& bytes) {
        writeFile("Game.txt", bytes);
        // The result is read while the form still lives, so the file must be complete when the
        // constructor returns, not only after destruction.
        spacesqueeze::Form1 form;
        return bytesOf("Game.txt");
    }
};

TEST_F(SpaceSqueezeTest, EveryRunOfSpacesBecomesOne) {
    // Holds each value from 0 to 255 once; its single space has no neighbour to merge with, so the
    // output must equal the input.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) {
        everyByte += static_cast<char>(b);
    }
    struct Case {
        const char* name;
        QByteArray source;
        QByteArray squeezed;
    };
    // The NUL row gives explicit lengths because a plain literal would end at the first NUL. Its 6
    // bytes end in two spaces, which merge and leave 5.
    const std::vector<Case> cases = {
        {"between words", "a   b", "a b"},
        {"leading spaces", "    word", " word"},
        {"spaces only", "     ", " "},
        {"space TAB space", " \t ", " \t "},
        {"no double spaces", "one two\tthree\r\nfour five\r\n", "one two\tthree\r\nfour five\r\n"},
        {"before CR LF and at the end", "line  \r\n  next   ", "line \r\n next "},
        {"runs after other bytes", "a  b   c    d", "a b c d"},
        {"every byte value as it is", everyByte, everyByte},
        {"Windows-1251 text", "\xcf\xf0\xe8\xe2\xe5\xf2  \xec\xe8\xf0",
         "\xcf\xf0\xe8\xe2\xe5\xf2 \xec\xe8\xf0"},
        {"NUL bytes are no spaces", QByteArray(" \0 \0  ", 6), QByteArray(" \0 \0 ", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(squeeze(c.source), c.squeezed);
        EXPECT_EQ(fileNames(), QStringList{"Game.txt"});
    }
}

// Long enough that the read and the write position cross many buffer windows, with runs that
// straddle their edges.
TEST_F(SpaceSqueezeTest, LargeFileIsSqueezedWholeInFewSystemCalls) {
    QByteArray source;
    QByteArray squeezed;
    for (int word = 0; source.size() < 1'000'000; ++word) {
        QByteArray text = QByteArray::number(word) + (word % 7 == 0 ? "\r\n" : "");
        // Word 7 is followed by 7 spaces, word 10 by none, and word 301 by none too, since 301 %
        // 301 is 0.
        int spaces = word % 5 == 0 ? 0 : word % 301;
        source += text + QByteArray(spaces, ' ');
        squeezed += text + (spaces > 0 ? " " : "");
    }
    writeFile("Game.txt", source);
    int calls = 0;
    // Set after the source is written and cleared before the result is read, so only the form's
    // own calls count. Returning 0 injects no fault.
    rt::sys::setFaultHook([&calls](rt::sys::Op op, const QString&) {
        calls += op == rt::sys::Op::Read || op == rt::sys::Op::Write ? 1 : 0;
        return 0;
    });
    spacesqueeze::Form1 form;
    rt::sys::setFaultHook({});
    EXPECT_EQ(bytesOf("Game.txt"), squeezed);
    EXPECT_LT(calls, source.size() / 1000);
}

TEST_F(SpaceSqueezeTest, MissingGameFileEndsEmpty) {
    spacesqueeze::Form1 form;
    EXPECT_EQ(fileNames(), QStringList{"Game.txt"});
    EXPECT_EQ(bytesOf("Game.txt"), QByteArray());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form1"));
}

TEST_F(SpaceSqueezeTest, StaleTemporaryFileDoesNotGetIntoTheResult) {
    // Being longer than the new text, the old content would show as a tail if the file were reused
    // without being emptied.
    writeFile("gametemp.txt", "left behind by a run that was killed, longer than the source");
    EXPECT_EQ(squeeze("a  b"), QByteArray("a b"));
    EXPECT_EQ(fileNames(), QStringList{"Game.txt"});
}

}  // namespace
