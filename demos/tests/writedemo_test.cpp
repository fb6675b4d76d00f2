/*
 * Checks the file writedemo's form writes, first as raw bytes and then through the runtime's own
 * reading. The fixture moves the process into a temporary folder before a form is built, because
 * the form opens a relative path in its constructor. The reading test depends on that same current
 * directory.
 */
#include "writedemo/form1.h"

#include "rt/codepage.h"
#include "rt/files.h"
#include "rt/sequential.h"
#include "rt/test_support.h"

#include <QDir>
#include <QFile>

namespace {

// The example goes to the current directory, here a folder apart from the program directory.
class WritedemoTest : public rt::testing::ProgramFolderTest {
  protected:
    WritedemoTest() { QDir::setCurrent(currentFolder_.path()); }

    [[nodiscard]] QString examplePath() const { return currentFolder_.filePath("ЕщеПример"); }
    [[nodiscard]] QByteArray exampleFile() const {
        QFile file(examplePath());
        // An ASSERT here would not compile: it returns without a value, and this function returns
        // one.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir currentFolder_;
};

// The texts are quoted and the number is not. The second line comes from two write calls, the
// first ending in a separator instead of a line end.
const QStringList kLines = {"\"Пример\",\"использования\"", "\"инструкции\",\"Write\"",
                            "\"Число\",1"};

TEST_F(WritedemoTest, WritesTheExampleInTheCurrentDirectoryEveryRun) {
    const QByteArray expected = rt::cp1251::encode(kLines.join("\r\n") + "\r\n");
    // With their line ends the three lines take 26, 22 and 11 bytes.
    ASSERT_EQ(expected.size(), 59);
    QFile earlier(examplePath());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write(expected + expected);
    earlier.close();

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        writedemo::Form1 form;
        EXPECT_EQ(exampleFile(), expected);
        EXPECT_EQ(QDir(currentFolder_.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"ЕщеПример"});
        EXPECT_TRUE(fileNames().isEmpty());
        EXPECT_TRUE(form.children().isEmpty());
        EXPECT_EQ(form.windowTitle(), "Form1");
        // Number 1 is free again only if the form closed its file.
        EXPECT_EQ(rt::freeFile(), 1);
    }
    EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(WritedemoTest, ReadsBackAsThreeLinesAndAsSixItems) {
    writedemo::Form1 form;

    rt::open("ЕщеПример", rt::Mode::Input, 1);
    QStringList lines;
    while (!rt::eof(1)) {
        lines << rt::lineInput(1);
    }
    rt::close(1);
    EXPECT_EQ(lines, kLines);

    rt::open("ЕщеПример", rt::Mode::Input, 1);
    // Items end at a comma or a line end alike, so six of them span the three lines; the quotes
    // are dropped and the number comes back as text.
    EXPECT_EQ(rt::inputItems(1, 6), (std::vector<QString>{"Пример", "использования", "инструкции",
                                                          "Write", "Число", "1"}));
    EXPECT_TRUE(rt::eof(1));
    rt::close(1);
}

}  // namespace
