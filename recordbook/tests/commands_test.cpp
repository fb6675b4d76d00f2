#include "record_book_test.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

#include "rt/detail/statements/file_table.h"
#include "rt/program.h"

#include <functional>

namespace recordbook::testing {
namespace {

using RecordBookCommands = RecordBookTest;

TEST_F(RecordBookCommands, StoreFitsTheFieldsAndTheRecordComesBackTrimmed) {
    struct Case {
        QString surname;
        QString grade;
        QByteArray stored;
        Shown shownAgain;
    };
    const std::vector<Case> cases{
        {"Иванов", "5", kIvanov, {"Иванов", "5", "Иванов"}},
        {"Александровская-Кузнецова",
         "4",
         record("Александровская-Кузн", "4"),
         {"Александровская-Кузн", "4", "Александровская-Кузн"}},
        {"Петров",
         "10",
         rt::cp1251::encode(u"Петров") + QByteArray(14, ' ') + "10 ",
         {"Петров", "10", "Петров"}},
        {"   Сидоров", "хор.", record("   Сидоров", "хор"), {"Сидоров", "хор", "Сидоров"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surname.toStdString());
        QFile::remove(pathOf(kRecordFile));
        start();
        type("Text1", c.surname);
        type("Text2", c.grade);
        click(3);
        EXPECT_EQ(bytesOf(kRecordFile), c.stored);
        EXPECT_EQ(form_->windowTitle(), "");

        click(2);
        click(0);
        EXPECT_EQ(shown(), c.shownAgain);
        EXPECT_EQ(bytesOf(kRecordFile), c.stored + record("", ""));
    }
}

TEST_F(RecordBookCommands, AtEitherEndTheMoveIsRefusedAndNothingIsStored) {
    start();
    type("Text1", "Орлов");
    dialogs_.answerMessages({rt::kOk, rt::kOk});
    click(1);
    click(0);
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[0].text, "Это последняя запись");
    EXPECT_EQ(dialogs_.shown()[1].text, "Это первая запись");
    EXPECT_EQ(dialogs_.shown()[0].style, rt::kOkOnly);
    EXPECT_EQ(dialogs_.shown()[1].style, rt::kOkOnly);
    EXPECT_EQ(bytesOf(kRecordFile), QByteArray());
    EXPECT_EQ(shown(), (Shown{"Орлов", "", ""}));
}

TEST_F(RecordBookCommands, MovingStoresTheBoxesIntoTheRecordLeft) {
    writeFile(kRecordFile, kThreeRecords);
    start();
    type("Text1", "Смирнов");
    type("Text2", "2");
    click(1);
    EXPECT_EQ(bytesOf(kRecordFile), record("Смирнов", "2") + kPetrov + kSidorov);
    EXPECT_EQ(shown(), (Shown{"Петров", "4", "Петров"}));

    type("Text1", "Орлов");
    click(0);
    EXPECT_EQ(bytesOf(kRecordFile), record("Смирнов", "2") + record("Орлов", "4") + kSidorov);
    EXPECT_EQ(shown(), (Shown{"Смирнов", "2", "Смирнов"}));
}

// "Новая запись" discards typing only when told to: No adds the blank record as before, Yes
// stores the typing first as "Записать" does, Cancel changes nothing.
TEST_F(RecordBookCommands, NewRecordAsksBeforeDiscardingTheTyping) {
    struct Case {
        const char* answer;
        int result;
        QByteArray file;
        Shown shown;
    };
    const QByteArray blank = record("", "");
    const std::vector<Case> cases{
        {"Нет", rt::kNo, kThreeRecords + blank, {"", "", ""}},
        {"Да", rt::kYes, record("Орлов", "3") + kPetrov + kSidorov + blank, {"", "", ""}},
        {"Отмена", rt::kCancel, kThreeRecords, {"Орлов", "3", "Иванов"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        writeFile(kRecordFile, kThreeRecords);
        start();
        type("Text1", "Орлов");
        type("Text2", "3");
        const size_t before = dialogs_.shown().size();
        dialogs_.answerMessages({c.result});
        click(2);
        ASSERT_EQ(dialogs_.shown().size(), before + 1);
        EXPECT_EQ(dialogs_.shown().back().text, "Сохранить изменения?");
        EXPECT_EQ(dialogs_.shown().back().style, rt::kYesNoCancel + rt::kExclamation);
        EXPECT_EQ(bytesOf(kRecordFile), c.file);
        EXPECT_EQ(shown(), c.shown);
    }
    // After No, the new record is the last, with the old last before it.
    writeFile(kRecordFile, kThreeRecords);
    start();
    type("Text1", "Орлов");
    dialogs_.answerMessages({rt::kNo});
    click(2);
    EXPECT_EQ(recordsToLast(), 1);
    click(0);
    EXPECT_EQ(shown(), (Shown{"Сидоров", "3", "Сидоров"}));
}

// Where the boxes hold what the record on show holds, nothing is lost and nothing is asked: not
// after the same text is typed again, or spaces after it, which the record does not keep, nor
// once the typing is stored.
TEST_F(RecordBookCommands, WithNothingTypedNothingIsAsked) {
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"nothing typed", [] {}},
        {"the same surname typed again", [this] { type("Text1", "Иванов"); }},
        {"spaces after the grade", [this] { type("Text2", "5  "); }},
        {"typing stored by Записать",
         [this] {
             type("Text1", "Орлов");
             click(3);
         }},
        {"typing stored by Далее, and back",
         [this] {
             type("Text1", "Орлов");
             click(1);
             click(0);
         }},
    };
    for (const auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        writeFile(kRecordFile, kThreeRecords);
        start();
        act();
        click(2);
        click(5);
        EXPECT_TRUE(dialogs_.shown().empty());
        EXPECT_FALSE(form_->isVisible());
    }
}

TEST_F(RecordBookCommands, TheBoxesTakeNoMoreThanTheRecordKeeps) {
    start();
    type("Text1", "Александровская-Кузнецова");
    type("Text2", "Новиков");
    EXPECT_EQ(shown(), (Shown{"Александровская-Кузн", "Нов", ""}));
    QApplication::clipboard()->setText("Новикова-Александровская");
    type("Text2", "");
    QTest::keyClick(box("Text2"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box("Text2")->text(), "Нов");
}

// Both ways of closing, inside the program's own event loop. With typing, closing asks: No ends
// the program without storing, as before; Yes stores the boxes as "Записать" does, then ends it;
// Cancel keeps the window and its file as they were, and the next close goes on. The file is
// closed once.
TEST_F(RecordBookCommands, ClosingWithTypingAsksAndDoesWhatTheAnswerSays) {
    const std::vector<std::pair<const char*, std::function<void(Form1&)>>> ways{
        {"Закрыть", [this](Form1&) { click(5); }},
        {"close box",
         [](Form1& window) {
             QCloseEvent event;
             QCoreApplication::sendEvent(window.windowHandle(), &event);
         }},
    };
    struct Answer {
        const char* name;
        std::vector<int> results;
        QByteArray stored;
    };
    const std::vector<Answer> answers{
        {"Нет", {rt::kNo}, kThreeRecords},
        {"Да", {rt::kYes}, record("Орлов", "5") + kPetrov + kSidorov},
        {"Отмена, then Нет", {rt::kCancel, rt::kNo}, kThreeRecords},
    };
    for (const auto& [way, closeWindow] : ways) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(way) + ", " + answer.name);
            writeFile(kRecordFile, kThreeRecords);
            const size_t before = dialogs_.messages().size();
            for (int result : answer.results) {
                dialogs_.answerMessages({result});
            }
            qint16 number = rt::freeFile();
            bool openAfterClosing = true;
            QTimer::singleShot(0, [&, &closeWindow = closeWindow] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (auto* book = qobject_cast<Form1*>(window); book && book->isVisible()) {
                        form_ = book;
                    }
                }
                EXPECT_TRUE(rt::files().isOpen(number));
                type("Text1", "Орлов");
                for (size_t i = 1; i < answer.results.size(); ++i) {
                    closeWindow(*form_);
                    EXPECT_TRUE(form_->isVisible());
                    EXPECT_TRUE(rt::files().isOpen(number));
                    EXPECT_EQ(shown(), (Shown{"Орлов", "5", "Иванов"}));
                }
                closeWindow(*form_);
                openAfterClosing = rt::files().isOpen(number);
            });
            QTimer stuck;
            stuck.callOnTimeout([] { QCoreApplication::exit(99); });
            stuck.start(30000);

            EXPECT_EQ(rt::runForm<Form1>(), 0);
            EXPECT_FALSE(openAfterClosing);
            const std::vector<QString> messages = dialogs_.messages();
            EXPECT_EQ(std::vector<QString>(messages.begin() + static_cast<ptrdiff_t>(before),
                                           messages.end()),
                      std::vector<QString>(answer.results.size(), "Сохранить изменения?"));
            EXPECT_EQ(bytesOf(kRecordFile), answer.stored);
        }
    }
}

}  // namespace
}  // namespace recordbook::testing
