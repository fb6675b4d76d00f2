/*
 * Tests the record book's window against the file it reads and writes. The record file has to be
 * in its starting state before start(), because the window takes its first record and its record
 * count from it. Afterwards the tests compare what the window shows, and in several cases the
 * bytes on disk, with what they expect.
 */
#include "record_book_test.h"

namespace recordbook::testing {
namespace {

using RecordBookWindow = RecordBookTest;

TEST_F(RecordBookWindow, StartUpCountsRecordsByRoundingTheLength) {
    struct Case {
        qsizetype bytes;
        int records;
    };
    // A record is 23 bytes and the length is rounded to whole records, at least one: 34 / 23 =
    // 1.48 gives 1, 35 / 23 = 1.52 gives 2, and 0 or 11 bytes still count as 1.
    const std::vector<Case> cases{{0, 1}, {11, 1}, {12, 1}, {34, 1}, {35, 2}, {46, 2}, {69, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        writeFile(kRecordFile, (kThreeRecords + kThreeRecords).left(c.bytes));
        start();
        EXPECT_EQ(recordsToLast(), c.records);
        EXPECT_EQ(bytesOf(kRecordFile).size(), c.bytes);
    }
}

TEST_F(RecordBookWindow, MissingFileIsCreatedEmptyAndShowsABlankRecord) {
    start();
    EXPECT_EQ(fileNames(), QStringList{kRecordFile});
    EXPECT_EQ(bytesOf(kRecordFile), QByteArray());
    EXPECT_EQ(shown(), (Shown{"", "", ""}));
    EXPECT_EQ(recordsToLast(), 1);
}

TEST_F(RecordBookWindow, ShowsTheFirstRecordTrimmedWithItsSurnameAsTitle) {
    writeFile(kRecordFile, record("  Иванов", " 5") + kPetrov);
    start();
    EXPECT_EQ(shown(), (Shown{"Иванов", "5", "Иванов"}));
}

TEST_F(RecordBookWindow, PartialLastRecordShowsWhatItHoldsAndIsStoredWhole) {
    // 23 + 12 = 35 bytes, just enough to round to a second record.
    QByteArray partial = rt::cp1251::encode(u"Кузнецова-Петровская").left(12);
    writeFile(kRecordFile, kIvanov + partial);
    start();
    dialogs_.answerMessages({rt::kOk});
    click(1);
    EXPECT_EQ(shown(), (Shown{"Кузнецова-Пе", "", "Кузнецова-Пе"}));
    click(1);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"Это последняя запись"});
    click(0);
    EXPECT_EQ(bytesOf(kRecordFile), kIvanov + record("Кузнецова-Пе", ""));
}

TEST_F(RecordBookWindow, IndexOutsideTheArrayDoesNothing) {
    writeFile(kRecordFile, kThreeRecords);
    start();
    // The typed surname is unsaved, so a stray index that stored or moved would change the file or
    // the fields.
    type("Text1", "Орлов");
    auto* group = form_->findChild<QButtonGroup*>("Command1");
    for (int index : {-1, 6, 100}) {
        emit group->idClicked(index);
    }
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(bytesOf(kRecordFile), kThreeRecords);
    EXPECT_EQ(shown(), (Shown{"Орлов", "5", "Иванов"}));
}

}  // namespace
}  // namespace recordbook::testing
