/*
 * Checks sequential text files: the exact bytes that write and print produce, and how items, whole
 * lines and counted characters are read back. Output tests run their statements on file 1 and read
 * the file after closing it; input tests store prepared bytes and open them as file 2. Small
 * tables fix the rules for quotes, separators and line ends. Larger inputs then repeat the reading
 * over several times 64 KB, to reach the places where a line, item or character run crosses a
 * buffer edge.
 */
#include "rt/sequential.h"
#include "rt/codepage.h"
#include "rt/error.h"
#include "rt/files.h"
#include "rt/test_support.h"

#include <random>

namespace {

using rt::Ending;
using rt::Mode;

class SequentialTest : public rt::testing::ProgramFolderTest {
  protected:
    // Windows-1251 has one byte per character, so lengths counted in characters hold for the
    // file's bytes too.
    QByteArray cp(const QString& text) { return rt::cp1251::encode(text); }

    // The bytes `statements` write to a new file.
    template <class Statements>
    QByteArray written(Statements statements) {
        // File 1 is open while the statements run, so they must write to that number. It is closed
        // before the bytes are fetched, which puts buffered output on disk.
        rt::open(pathOf("out"), Mode::Output, 1);
        statements();
        rt::close(1);
        return bytesOf("out");
    }

    // Leaves file 2 open; a test that calls this again must close it first.
    void openInput(const QByteArray& content) {
        writeFile("in", content);
        rt::open(pathOf("in"), Mode::Input, 2);
    }
};

TEST_F(SequentialTest, WriteStyleRosterLine) {
    QByteArray line = written([] {
        rt::write(1, {QStringLiteral("Иванов              "), QStringLiteral("5  ")});
    });
    EXPECT_EQ(line, '"' + cp(QStringLiteral("Иванов")) + QByteArray(14, ' ') + "\",\"5  \"\r\n");
    // Two quoted items of 20 and 3 characters take 22 and 5 bytes; the comma and the line end add
    // three.
    EXPECT_EQ(line.size(), 30);
}

TEST_F(SequentialTest, WriteStyleStatements) {
    QByteArray bytes = written([] {
        rt::write(1, {"Пример", "использования"});
        // A separator ending writes a comma in place of the line end, so the next statement
        // continues the same line.
        rt::write(1, {"инструкции"}, Ending::Separator);
        rt::write(1, {"Write"});
        rt::write(1, {"Число", QVariant(1)});
        rt::write(1, {2.5, qint64{-7}});
        // Every digit a number needs, and no more.
        rt::write(1, {0.1, 1234567.5, QVariant(-0.25), QVariant(qint64{1} << 40)});
        // No items still give a line end, the empty last line below.
        rt::write(1, {});
    });
    EXPECT_EQ(bytes, cp(QStringLiteral("\"Пример\",\"использования\"\r\n"
                                       "\"инструкции\",\"Write\"\r\n"
                                       "\"Число\",1\r\n"
                                       "2.5,-7\r\n"
                                       "0.1,1234567.5,-0.25,1099511627776\r\n"
                                       "\r\n")));
}

TEST_F(SequentialTest, PrintStyleZonesAndSpaces) {
    QByteArray bytes = written([] {
        rt::print(1, {"Тест"});
        rt::print(1, {});
        rt::print(1, {"Зона 1", rt::NextZone{}, "Зона 2", rt::Spaces{3}, "3 пробела"});
    });
    // Print zones are 14 columns wide: six characters and eight spaces bring the second item to
    // column 15. The line is then 14 + 6 + 3 + 9 characters and a line end, 34 bytes.
    QByteArray third = cp(QStringLiteral("Зона 1")) + QByteArray(8, ' ') +
                       cp(QStringLiteral("Зона 2")) + "   " + cp(QStringLiteral("3 пробела")) +
                       "\r\n";
    EXPECT_EQ(third.size(), 34);
    EXPECT_EQ(bytes, cp(QStringLiteral("Тест\r\n\r\n")) + third);
}

TEST_F(SequentialTest, PrintColumnCarriesAcrossOpenLines) {
    QByteArray bytes = written([] {
        rt::print(1, {"12345678901234"}, Ending::Separator);  // ends in column 15, a zone start
        // The open line already stands at a zone start, yet NextZone moves a whole zone on, from
        // column 15 to 29, hence 14 spaces.
        rt::print(1, {rt::NextZone{}, "b"});
        rt::print(1, {"x"}, Ending::Separator);
        // The column is remembered from the statement before: after "x" 13 spaces are needed. Zero
        // and negative runs of spaces add nothing.
        rt::print(1, {rt::NextZone{}, "y", rt::Spaces{0}, rt::Spaces{-2}, "z"});
        // A line end inside the text restarts the column, so only "bc" counts and 12 spaces
        // follow.
        rt::print(1, {"a\r\nbc", rt::NextZone{}, "d"});
        // One space to the next zone, and a run of one.
        rt::print(1, {"1234567890123", rt::NextZone{}, "e", rt::Spaces{1}, "f"});
    });
    EXPECT_EQ(bytes, QByteArray("12345678901234") + QByteArray(14, ' ') + "b\r\n" + "x" +
                         QByteArray(13, ' ') + "yz\r\n" + "a\r\nbc" + QByteArray(12, ' ') +
                         "d\r\n" + "1234567890123 e f\r\n");
}

TEST_F(SequentialTest, ItemReading) {
    struct Case {
        const char* name;
        QByteArray content;
        int count;
        QStringList items;
    };
    // A quote closes an item only if a comma or line end comes next, with spaces or tabs allowed
    // between. So the quote in "O"Neil stays in the text, as does the one before a space and b,
    // while "a" with two spaces and a comma ends at its second quote.
    const Case cases[] = {
        {"roster line",
         cp(QStringLiteral("\"Иванов              \",\"5  \"\r\n")),
         2,
         {QStringLiteral("Иванов              "), QStringLiteral("5  ")}},
        {"comma inside", "\"Ivanov, Jr\",\"4\"\r\n", 2, {"Ivanov, Jr", "4"}},
        {"quote inside", "\"O\"Neil  \",\"3\"\r\n\"B\",\"5\"\r\n", 4, {"O\"Neil  ", "3", "B", "5"}},
        {"quote before a space", "\"a\" b\",\"c\"\r\n", 2, {"a\" b", "c"}},
        {"space before comma", "\"a\"  ,\"b\"\r\n", 2, {"a", "b"}},
        {"tabs around items", "\t\"a\"\t,\t\"b\"\r\n", 2, {"a", "b"}},
        {"numbers and bare words",
         cp(QStringLiteral("\"Число\",1\r\n 2.5 , word \r\n")),
         4,
         {QStringLiteral("Число"), "1", "2.5", "word"}},
        {"lone LF and no last line end", "\"a\",\"b\"\n\"c\",\"d\"", 4, {"a", "b", "c", "d"}},
        {"empty lines skipped", "\"a\"\r\n\r\n\r\n\"b\"\r\n", 2, {"a", "b"}},
        {"unclosed quote ends at the line end", "\"abc\r\n\"d\"\r\n", 2, {"abc", "d"}},
        {"empty quoted item", "\"\",\"x\"\r\n", 2, {"", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openInput(c.content);
        // The count covers all items of the content, so eof afterwards also shows that the line
        // end behind the last one was consumed.
        std::vector<QString> items = rt::inputItems(2, c.count);
        EXPECT_EQ(QStringList(items.begin(), items.end()), c.items);
        EXPECT_TRUE(rt::eof(2));
        rt::close(2);
    }
}

// The lines of `bytes` as line reading must give them, worked out byte by byte and apart from the
// runtime's buffers: a line ends at each LF, less one CR just before it; the last may lack its LF.
QStringList modelLines(const QByteArray& bytes) {
    QStringList lines;
    QByteArray line;
    // True while bytes have come since the last LF: "a\nb" has a second line to end after the
    // loop, "a\n" has none.
    bool open = false;
    auto end = [&] {
        // Takes off a single CR, so "x\r\r\n" keeps one. The same step drops a CR that is the very
        // last byte of the content.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        lines << rt::cp1251::decode(line);
        line.clear();
        open = false;
    };
    for (char byte : bytes) {
        if (byte == '\n') {
            end();
        } else {
            line += byte;
            open = true;
        }
    }
    if (open) {
        end();
    }
    return lines;
}

QStringList linesRead(qint16 number) {
    QStringList lines;
    // eof must be asked before each line, since lineInput throws at the end of the input.
    while (!rt::eof(number)) {
        lines << rt::lineInput(number);
    }
    return lines;
}

// Bytes of every value, with line ends, CRs, quotes and commas among them often.
QByteArray randomLines(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    const char often[] = {'\n', '\r', '\r', '"', ','};
    std::uniform_int_distribution<int> pick(0, 15);
    std::uniform_int_distribution<int> anyByte(0, 255);
    QByteArray bytes;
    while (bytes.size() < size) {
        const int choice = pick(random);
        // Choices 0 to 4 index the frequent bytes and must match their count; 5 to 15 take any
        // byte. CR stands there twice, so CR CR LF and lone CRs turn up often.
        bytes += choice < 5 ? often[choice] : static_cast<char>(anyByte(random));
    }
    return bytes;
}

TEST_F(SequentialTest, LineReading) {
    struct Case {
        const char* name;
        QByteArray content;
        QStringList lines;
    };
    const QByteArray rosterLine = cp(QStringLiteral("\"Иванов              \",\"5  \"\r\n"));
    // The text without its line end: 30 bytes less two, the 28 characters checked below.
    const QString rosterText = rt::cp1251::decode(rosterLine.chopped(2));
    const Case cases[] = {
        {"roster lines", rosterLine + rosterLine, {rosterText, rosterText}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"no last line end", "a\r\nb", {"a", "b"}},
        {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"a line end alone", "\n", {""}},
        {"a lone CR stays in the line", "a\rb\r\n", {"a\rb"}},
        {"CR CR LF keeps one CR", "x\r\r\n", {"x\r"}},
        {"a CR at the very end", "a\r\nb\r", {"a", "b"}},
        {"an unclosed quote is only a character",
         cp(QStringLiteral("\"Иванов,\"5\r\n\"Петров\r\n")),
         {QStringLiteral("\"Иванов,\"5"), QStringLiteral("\"Петров")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is held against the hand-written lines first, because the random part below
        // has nothing else to compare with.
        EXPECT_EQ(modelLines(c.content), c.lines) << "the model is wrong";
        openInput(c.content);
        EXPECT_EQ(linesRead(2), c.lines);
        rt::close(2);
    }
    EXPECT_EQ(rosterText.size(), 28);

    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(testing::Message() << "random lines " << seed);
        // 3 << 16 is 196608 bytes, three times 64 KB.
        const QByteArray content = randomLines(qsizetype{3} << 16, seed);
        openInput(content);
        EXPECT_EQ(linesRead(2), modelLines(content));
        rt::close(2);
    }
}

TEST_F(SequentialTest, LinesLongerThanTheBuffer) {
    QByteArray longLine(3 * 64 * 1024 + 17, 'x');
    longLine[64 * 1024 - 1] = '\r';  // a CR at a buffer edge is not a line end on its own
    openInput(longLine + "\r\n" + "tail\r\n");
    EXPECT_EQ(rt::lineInput(2), rt::cp1251::decode(longLine));
    EXPECT_EQ(rt::lineInput(2), QStringLiteral("tail"));
    EXPECT_TRUE(rt::eof(2));
}

// Items and characters are decoded from the buffer where they lie in it, and gathered where they
// straddle its edge.
TEST_F(SequentialTest, ItemsAndCharactersAcrossBufferEdges) {
    // Surnames are padded to 20 to 26 characters by turns, so the lines take 28 to 34 bytes and
    // meet the buffer edges at varying places.
    QByteArray content;
    std::vector<QString> expected;
    for (int line = 0; content.size() < qsizetype{3} * 64 * 1024; ++line) {
        QString surname = QStringLiteral("Фамилия%1").arg(line).leftJustified(20 + line % 7);
        QString grade = QString::number(line % 5);
        content += cp(u'"' + surname + QStringLiteral("\",\"") + grade + QStringLiteral("\"\r\n"));
        expected.insert(expected.end(), {surname, grade});
    }
    openInput(content);
    std::vector<QString> items;
    while (!rt::eof(2)) {
        for (QString& item : rt::inputItems(2, 2)) {
            items.push_back(std::move(item));
        }
    }
    EXPECT_EQ(items, expected);
    rt::close(2);

    // Opened anew to read the same bytes from the start, this time as plain characters.
    rt::open(pathOf("in"), Mode::Input, 2);
    // Stops three bytes before 64 KB, so the next read starts just short of that edge and runs
    // across it.
    EXPECT_EQ(rt::inputChars(2, 64 * 1024 - 3), rt::cp1251::decode(content.first(64 * 1024 - 3)));
    EXPECT_EQ(rt::inputChars(2, content.size() - (64 * 1024 - 3)),
              rt::cp1251::decode(content.sliced(64 * 1024 - 3)));
    EXPECT_TRUE(rt::eof(2));
}

TEST_F(SequentialTest, CharactersAndTheEndOfInput) {
    openInput(cp(QStringLiteral("Да\r\nнет")));
    // Counted reading treats CR and LF as ordinary characters, so these four include the line end.
    EXPECT_EQ(rt::inputChars(2, 4), QStringLiteral("Да\r\n"));
    EXPECT_FALSE(rt::eof(2));
    EXPECT_EQ(rt::inputChars(2, 3), QStringLiteral("нет"));
    EXPECT_TRUE(rt::eof(2));
    // Asking for nothing is allowed even at the end, while one character more is an error. A
    // negative count is an invalid call, not a read past the end.
    EXPECT_EQ(rt::inputChars(2, 0), QString());
    EXPECT_THROW(rt::inputChars(2, 1), rt::RuntimeError);
    EXPECT_EQ(rt::testing::errorOf([] { rt::inputChars(2, -1); }),
              static_cast<int>(rt::ErrorCode::InvalidCall));
}

TEST_F(SequentialTest, ReadingPastTheEndIsAnError) {
    openInput("");
    EXPECT_TRUE(rt::eof(2));
    // Each reader is tried on the same empty file, and all must report the same error code.
    for (const auto& read : std::initializer_list<std::function<void()>>{
             [] { rt::lineInput(2); }, [] { rt::inputItems(2, 1); },
             [] { rt::inputChars(2, 1); }}) {
        try {
            read();
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& error) {
            EXPECT_EQ(error.code(), rt::ErrorCode::InputPastEnd);
        }
    }
    rt::close(2);
    openInput("\"a\"\r\n\r\n");
    EXPECT_EQ(rt::inputItems(2, 1).front(), QStringLiteral("a"));
    // The empty line is skipped in search of an item, so this read meets the end and throws.
    EXPECT_THROW(rt::inputItems(2, 1), rt::RuntimeError);
}

}  // namespace
