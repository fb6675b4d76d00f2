/*
 * Checks the bytes printdemo's form leaves in the home folder. The fixture points HOME at a
 * temporary folder before a form exists, because building the form is what writes the file. Its
 * destructor then puts HOME back for whatever runs later in the process.
 */
#include "printdemo/form1.h"

#include "rt/codepage.h"
#include "rt/files.h"
#include "rt/test_support.h"

#include <QDir>
#include <QFile>

namespace {

// "C:\" is the home directory on this host, so HOME points into a folder of the test's own.
class PrintdemoTest : public rt::testing::ProgramFolderTest {
  protected:
    PrintdemoTest() : hadHome_(qEnvironmentVariableIsSet("HOME")), home_(qgetenv("HOME")) {
        qputenv("HOME", homeFolder_.path().toLocal8Bit());
    }
    ~PrintdemoTest() override {
        // qgetenv gives an empty array for an unset HOME and for an empty one, so hadHome_ decides
        // which to restore.
        if (hadHome_) {
            qputenv("HOME", home_);
        } else {
            qunsetenv("HOME");
        }
    }

    [[nodiscard]] QByteArray exampleFile() const {
        QFile file(homeFolder_.filePath("Новый"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir homeFolder_;

  private:
    bool hadHome_;
    QByteArray home_;
};

TEST_F(PrintdemoTest, WritesTheExampleInTheHomeDirectoryEveryRun) {
    const QByteArray expected =
        rt::cp1251::encode(QStringLiteral("Тест\r\n"
                                          "\r\n"
                                          "Зона 1        Зона 2   3 пробела\r\n"));
    // 6 bytes for the first line, 2 for the blank one and 34 for the third, where eight spaces
    // carry "Зона 1" on to column 15.
    ASSERT_EQ(expected.size(), 42);
    QFile earlier(homeFolder_.filePath("Новый"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    // 88 bytes, longer than the example, so a tail left by an open that did not truncate would
    // show.
    earlier.write(expected + expected + "more");
    earlier.close();

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        printdemo::Form1 form;
        EXPECT_EQ(exampleFile(), expected);
        EXPECT_EQ(QDir(homeFolder_.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"Новый"});
        EXPECT_TRUE(fileNames().isEmpty());
        EXPECT_TRUE(form.children().isEmpty());
        EXPECT_EQ(form.windowTitle(), "Form1");
        EXPECT_EQ(rt::freeFile(), 1);
    }
    EXPECT_TRUE(dialogs_.shown().empty());
}

}  // namespace
