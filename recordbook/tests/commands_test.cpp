#include "record_book_test.h"

#include <QApplication>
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

TEST_F(RecordBookCommands, NewRecordDiscardsTheTypingAndAddsABlankOneAtTheEnd) {
    writeFile(kRecordFile, kThreeRecords);
    start();
    type("Text1", "Орлов");
    type("Text2", "3");
    click(2);
    EXPECT_EQ(bytesOf(kRecordFile), kThreeRecords + QByteArray(23, ' '));
    EXPECT_EQ(shown(), (Shown{"", "", ""}));
    EXPECT_EQ(recordsToLast(), 1);
    click(0);
    EXPECT_EQ(shown(), (Shown{"Сидоров", "3", "Сидоров"}));
}

// Both ways of closing, inside the program's own event loop: the file is closed once, the boxes
// are not stored, and the program ends.
TEST_F(RecordBookCommands, CloseButtonAndCloseBoxEndTheProgramWithoutStoring) {
    const std::vector<std::pair<const char*, std::function<void(Form1&)>>> ways{
        {"Закрыть", [this](Form1&) { click(5); }},
        {"close box",
         [](Form1& window) {
             QCloseEvent event;
             QCoreApplication::sendEvent(window.windowHandle(), &event);
         }},
    };
    for (const auto& [name, closeWindow] : ways) {
        SCOPED_TRACE(name);
        writeFile(kRecordFile, kThreeRecords);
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
            closeWindow(*form_);
            openAfterClosing = rt::files().isOpen(number);
        });
        QTimer stuck;
        stuck.callOnTimeout([] { QCoreApplication::exit(99); });
        stuck.start(30000);

        EXPECT_EQ(rt::runForm<Form1>(), 0);
        EXPECT_FALSE(openAfterClosing);
        EXPECT_TRUE(dialogs_.shown().empty());
        EXPECT_EQ(bytesOf(kRecordFile), kThreeRecords);
    }
}

}  // namespace
}  // namespace recordbook::testing
