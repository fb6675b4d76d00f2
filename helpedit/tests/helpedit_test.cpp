#include "helpedit/form1.h"

#include "rt/codepage.h"
#include "rt/detail/statements/file_table.h"
#include "rt/dialogs.h"
#include "rt/files.h"
#include "rt/program.h"
#include "rt/test_support.h"

#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

QByteArray cp1251(const char* utf8) {
    return rt::cp1251::encode(QString::fromUtf8(utf8));
}

class HelpEditTest : public rt::testing::ProgramFolderTest {
  protected:
    std::unique_ptr<helpedit::Form1> openForm() { return std::make_unique<helpedit::Form1>(); }

    static QTextEdit* box(helpedit::Form1& form) {
        return form.findChild<QTextEdit*>("RichTextBox1");
    }
    // keyClicks() knows only Latin letters: the Cyrillic ones come as key events with their text.
    static void type(QWidget* widget, const QString& text) {
        for (QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    static void save(helpedit::Form1& form) {
        QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    }
};

TEST_F(HelpEditTest, WindowIsSetUpAndTheBoxHoldsTheFile) {
    writeFile("help.txt", cp1251("Первая строка\r\nВторая"));
    auto form = openForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Файл последовательного доступа"));
    EXPECT_EQ(box(*form)->document()->blockCount(), 2);
    EXPECT_EQ(box(*form)->toPlainText(), QStringLiteral("Первая строка\nВторая"));
    // Opening only reads: the file is closed again and its number free.
    EXPECT_EQ(rt::freeFile(), 1);
    EXPECT_EQ(bytesOf("help.txt"), cp1251("Первая строка\r\nВторая"));
}

// Each file is opened and saved twice without an edit: the first save adds one CR LF, the second
// writes the same file again.
TEST_F(HelpEditTest, UnchangedSaveAddsOneLineEndAndKeepsEveryOther) {
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray saved;
    };
    const std::vector<Case> cases = {
        {"ten bytes ending in CR LF", "abcdefgh\r\n", "abcdefgh\r\n\r\n"},
        {"one line without a line end", cp1251("Справка"), cp1251("Справка\r\n")},
        {"lines of CR LF", cp1251("Раз\r\nДва\r\n\r\nТри\r\n"),
         cp1251("Раз\r\nДва\r\n\r\nТри\r\n\r\n")},
        {"empty file", "", "\r\n"},
        {"lone LF and lone CR", "a\nb\rc\r\nd", "a\nb\rc\r\nd\r\n"},
        {"LF CR is no pair", "\n\r\n\r", "\n\r\n\r\r\n"},
        {"CR before a pair", "x\r\r\n\n", "x\r\r\n\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("help.txt", c.file);
        auto form = openForm();
        save(*form);
        EXPECT_EQ(bytesOf("help.txt"), c.saved);
        save(*form);
        EXPECT_EQ(bytesOf("help.txt"), c.saved);
        EXPECT_EQ(fileNames(), QStringList{"help.txt"});
        EXPECT_TRUE(dialogs_.reports().empty());
    }
}

TEST_F(HelpEditTest, EveryByteValueSurvivesOpenAndSave) {
    // Up and then down again, so that CR and LF meet other bytes on both sides.
    QByteArray file;
    for (int b = 0; b < 256; ++b) {
        file += static_cast<char>(b);
    }
    for (int b = 255; b >= 0; --b) {
        file += static_cast<char>(b);
    }
    writeFile("help.txt", file);
    auto form = openForm();
    save(*form);
    EXPECT_EQ(bytesOf("help.txt"), file + "\r\n");
}

TEST_F(HelpEditTest, TypedEditIsSavedInWindows1251) {
    writeFile("help.txt", cp1251("Справка\r\n"));
    auto form = openForm();
    QTextEdit* text = box(*form);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    type(text, QStringLiteral("Нажмите «Сохранить»"));
    QTest::keyClick(text, Qt::Key_Return);
    type(text, QStringLiteral("Ещё"));
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    type(text, QStringLiteral("строка"));
    save(*form);
    EXPECT_EQ(bytesOf("help.txt"), cp1251("Справка\r\nНажмите «Сохранить»\r\nЕщё\nстрока\r\n"));
}

// Closing with typing not yet saved asks: Yes saves as "Сохранить" does and closes, No closes and
// leaves the file as it was, Cancel keeps the window and the typing.
TEST_F(HelpEditTest, ClosingWithTypingAsksAndDoesWhatTheAnswerSays) {
    struct Case {
        const char* answer;
        int result;
        bool closes;
        QByteArray file;
    };
    const std::vector<Case> cases{
        {"Да", rt::kYes, true, cp1251("Справка!\r\n")},
        {"Нет", rt::kNo, true, cp1251("Справка")},
        {"Отмена", rt::kCancel, false, cp1251("Справка")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        writeFile("help.txt", cp1251("Справка"));
        auto form = openForm();
        form->show();
        QTest::keyClick(box(*form), Qt::Key_End, Qt::ControlModifier);
        type(box(*form), "!");
        const size_t before = dialogs_.messages().size();
        dialogs_.answerMessages({c.result});
        EXPECT_EQ(form->close(), c.closes);
        ASSERT_EQ(dialogs_.messages().size(), before + 1);
        EXPECT_EQ(dialogs_.messages().back(), "Сохранить изменения?");
        EXPECT_EQ(dialogs_.shown().back().style, rt::kYesNoCancel + rt::kExclamation);
        EXPECT_EQ(bytesOf("help.txt"), c.file);
        EXPECT_EQ(box(*form)->toPlainText(), "Справка!");
    }
}

// With nothing to lose, closing asks nothing: a text as loaded, typing taken back by undo, or a
// text just saved.
TEST_F(HelpEditTest, WithNothingTypedClosingAsksNothing) {
    const std::vector<std::pair<const char*, std::function<void(helpedit::Form1&)>>> cases{
        {"as loaded", [](helpedit::Form1&) {}},
        {"typing undone",
         [](helpedit::Form1& form) {
             type(box(form), "abc");
             QTest::keyClick(box(form), Qt::Key_Z, Qt::ControlModifier);
         }},
        {"saved",
         [](helpedit::Form1& form) {
             type(box(form), "abc");
             save(form);
         }},
    };
    for (const auto& [name, act] : cases) {
        // A line too long for one paragraph goes in as several, marked as they go in.
        for (const QByteArray& text : {cp1251("Справка\r\nстрока"), QByteArray(3000, 'x')}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(text.size()) + " bytes");
            writeFile("help.txt", text);
            auto form = openForm();
            form->show();
            act(*form);
            EXPECT_TRUE(form->close());
            EXPECT_TRUE(dialogs_.shown().empty());
        }
    }
}

TEST_F(HelpEditTest, MissingFileEndsStartUpWithTheReport) {
    int status = 0;
    {
        rt::testing::CapturedStderr quiet;
        status = rt::runForm<helpedit::Form1>();
    }
    EXPECT_EQ(status, 53);
    EXPECT_EQ(
        dialogs_.reports(),
        std::vector<QString>{QStringLiteral("Ошибка 53: Файл не найден: ") + pathOf("help.txt")});
    EXPECT_TRUE(fileNames().isEmpty());
}

}  // namespace
