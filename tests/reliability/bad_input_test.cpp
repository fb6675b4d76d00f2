// Bad input of every kind, each with its defined outcome: what the program does with it by design,
// never a crash, a hang or a half-written file.
#include "program_fixture.h"

#include "helpedit/form1.h"
#include "recordbook/form1.h"
#include "rosteradd/form1.h"

#include "rt/codepage.h"
#include "rt/detail/statements/file_table.h"
#include "rt/fixed_string.h"
#include "rt/text_box.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <random>

namespace reliability {
namespace {

QByteArray randomBytes(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) {
        b = static_cast<char>(byte(random));
    }
    return bytes;
}

QByteArray everyByteValue() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    return bytes;
}

QByteArray cp(const QString& text) {
    return rt::cp1251::encode(text);
}

using BadInput = rt::testing::ProgramFolderTest;

// The record book counts the records by rounding and shows record 1, padded when the file is
// shorter, each field up to its first NUL; "Далее" stops at the last record counted. Browsing
// stores the records in place, so the file keeps its length.
TEST_F(BadInput, RecordFiles) {
    struct Case {
        const char* name;
        QByteArray file;
        int records;
    };
    const std::vector<Case> cases = {
        {"empty", "", 1},
        {"1 byte", cp("И"), 1},
        {"22 bytes", cp("Иванов              5 "), 1},
        {"24 bytes", cp("Иванов              5  П"), 1},
        {"random bytes", randomBytes(1000, 1), 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("ГруппаМенежмент", c.file);
        recordbook::Form1 form;
        form.show();
        QByteArray first = c.file.left(23);
        EXPECT_EQ(form.findChild<QLineEdit*>("Text1")->text(),
                  rt::shownText(rt::trim(rt::cp1251::decode(first.left(20)))));
        EXPECT_EQ(form.findChild<QLineEdit*>("Text2")->text(),
                  rt::shownText(rt::trim(rt::cp1251::decode(first.mid(20)))));

        dialogs_.answerMessages({rt::kOk});
        const size_t messagesBefore = dialogs_.messages().size();
        int shown = 1;
        while (dialogs_.messages().size() == messagesBefore && shown <= c.records) {
            clickButton(&form, "Command1", 1);
            shown += dialogs_.messages().size() == messagesBefore ? 1 : 0;
        }
        EXPECT_EQ(shown, c.records);
        EXPECT_EQ(dialogs_.messages().back(), "Это последняя запись");
        EXPECT_EQ(bytesOf("ГруппаМенежмент").size(), c.file.size());
        EXPECT_TRUE(dialogs_.reports().empty());
        rt::files().abandonAll();
    }
}

// Appending goes after the last byte, whatever it is: without a final line end the first new
// line continues the old last one, as the append mode writes it.
TEST_F(BadInput, RosterWithoutFinalLineEndAppendedTo) {
    const QByteArray old = cp("\"Иванов              \",\"5  \"");
    writeFile("ГруппаЭкономистов", old);
    dialogs_.answerInputs({"Петров", "4", "Сидоров", "3", "Орлов", "5"});
    EXPECT_EQ(runStartUp<rosteradd::Form1>(), 0);
    EXPECT_EQ(bytesOf("ГруппаЭкономистов"), old + cp("\"Петров              \",\"4  \"\r\n"
                                                     "\"Сидоров             \",\"3  \"\r\n"
                                                     "\"Орлов               \",\"5  \"\r\n"));
}

// Loaded whole and saved unchanged, each help text comes back with one CR LF more.
TEST_F(BadInput, HelpTexts) {
    struct Case {
        const char* name;
        QByteArray text;
    };
    const std::vector<Case> cases = {
        {"NUL bytes", QByteArray("\0начало\0\0\r\nконец\0", 22)},
        {"every byte value", everyByteValue() + everyByteValue()},
        {"20 MB",
         cp("Справка по программе: строка из шестидесяти знаков.  \r\n").repeated((20 << 20) / 55)},
        // One line of 1 MB with no space in it: wrapping it anywhere took minutes to lay out.
        {"a 1 MB line without spaces", QByteArray(1 << 20, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("help.txt", c.text);
        helpedit::Form1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton);
        EXPECT_TRUE(dialogs_.reports().empty());
        EXPECT_EQ(bytesOf("help.txt"), c.text + "\r\n");
    }
}

}  // namespace
}  // namespace reliability
