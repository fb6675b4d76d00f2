#include "record_book_test.h"

namespace recordbook::testing {
namespace {

using RecordBookShownText = RecordBookTest;

// A record written past the end leaves NUL bytes before it: shown, such a gap record is blank,
// and what is typed into it is what is stored.
TEST_F(RecordBookShownText, GapRecordShowsBlankAndStoresExactlyWhatIsTyped) {
    struct Case {
        const char* name;
        std::function<void(QLineEdit*)> placeCursor;
    };
    const std::vector<Case> cases{
        {"typed at the end", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_End); }},
        {"typed at a click in the middle",
         [](QLineEdit* box) { QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pathOf(kRecordFile));
        start();
        click(2);
        click(0);
        ASSERT_EQ(bytesOf(kRecordFile), QByteArray(23, '\0') + record("", ""));
        EXPECT_EQ(shown(), (Shown{"", "", ""}));

        c.placeCursor(box("Text1"));
        for (QChar character : QStringLiteral("Иванов")) {
            QTest::sendKeyEvent(QTest::Click, box("Text1"), Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
        }
        click(3);
        EXPECT_EQ(bytesOf(kRecordFile), record("Иванов", "") + record("", ""));
    }
}

// The NUL and what follows it stay in the file, through a deletion's copy too, until the record
// is stored.
TEST_F(RecordBookShownText, SurnameWithANulShowsWhatComesBeforeItUntilStored) {
    const QByteArray withNul = rt::cp1251::encode(u"Ив") + '\0' + rt::cp1251::encode(u"анов") +
                               QByteArray(13, ' ') + "5  ";
    writeFile(kRecordFile, kPetrov + withNul + kSidorov);
    start();
    dialogs_.answerMessages({rt::kYes});
    click(4);
    EXPECT_EQ(bytesOf(kRecordFile), withNul + kSidorov);
    EXPECT_EQ(shown(), (Shown{"Ив", "5", "Ив"}));

    click(3);
    EXPECT_EQ(bytesOf(kRecordFile), record("Ив", "5") + kSidorov);
}

TEST_F(RecordBookShownText, ShownSurnameStartsAtItsBeginning) {
    writeFile(kRecordFile, record("Александровская-Кузн", "4") + kPetrov);
    start();
    EXPECT_EQ(box("Text1")->cursorPosition(), 0);
    click(1);
    click(0);
    EXPECT_EQ(box("Text1")->text(), "Александровская-Кузн");
    EXPECT_EQ(box("Text1")->cursorPosition(), 0);
}

}  // namespace
}  // namespace recordbook::testing
