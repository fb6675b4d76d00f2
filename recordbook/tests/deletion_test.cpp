#include "record_book_test.h"

namespace recordbook::testing {
namespace {

using RecordBookDeletion = RecordBookTest;

TEST_F(RecordBookDeletion, DeletingARecordOfThreeKeepsTheOthersInOrder) {
    struct Case {
        int deleted;
        QByteArray remaining;
        Shown shownAfter;
        int recordsToLastAfter;
    };
    const std::vector<Case> cases{
        {1, kPetrov + kSidorov, {"Петров", "4", "Петров"}, 2},
        {2, kIvanov + kSidorov, {"Иванов", "5", "Иванов"}, 2},
        {3, kIvanov + kPetrov, {"Петров", "4", "Петров"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        writeFile(kRecordFile, kThreeRecords);
        start();
        for (int moves = 1; moves < c.deleted; ++moves) {
            click(1);
        }
        type("Text1", "Орлов");
        dialogs_.answerMessages({rt::kYes});
        click(4);
        EXPECT_EQ(dialogs_.shown().back().text, "Удалить запись?");
        EXPECT_EQ(dialogs_.shown().back().style, rt::kYesNo + rt::kCritical);
        EXPECT_EQ(bytesOf(kRecordFile), c.remaining);
        EXPECT_EQ(fileNames(), QStringList{kRecordFile});
        EXPECT_EQ(shown(), c.shownAfter);
        EXPECT_EQ(recordsToLast(), c.recordsToLastAfter);
    }
}

// 50 bytes: two records and 4 bytes that make no whole one. They follow the records that stay.
TEST_F(RecordBookDeletion, BytesAfterTheLastWholeRecordStay) {
    const QByteArray a(23, 'A');
    const QByteArray b(23, 'B');
    for (const auto& [deleted, remaining] : {std::pair{1, b + "TAIL"}, std::pair{2, a + "TAIL"}}) {
        SCOPED_TRACE(deleted);
        writeFile(kRecordFile, a + b + "TAIL");
        start();
        for (int moves = 1; moves < deleted; ++moves) {
            click(1);
        }
        dialogs_.answerMessages({rt::kYes});
        click(4);
        EXPECT_EQ(bytesOf(kRecordFile), remaining);
        EXPECT_EQ(fileNames(), QStringList{kRecordFile});
    }
}

TEST_F(RecordBookDeletion, AnsweringNoChangesNothing) {
    writeFile(kRecordFile, kThreeRecords);
    start();
    click(1);
    dialogs_.answerMessages({rt::kNo});
    click(4);
    EXPECT_EQ(bytesOf(kRecordFile), kThreeRecords);
    EXPECT_EQ(fileNames(), QStringList{kRecordFile});
    EXPECT_EQ(shown(), (Shown{"Петров", "4", "Петров"}));
    EXPECT_EQ(recordsToLast(), 2);
}

TEST_F(RecordBookDeletion, AStaleCopyDoesNotGetIntoTheResult) {
    writeFile(kRecordFile, kThreeRecords);
    writeFile(kCopy, record("Старый", "1") + record("Лишний", "2") + "хвост");
    start();
    click(1);
    dialogs_.answerMessages({rt::kYes});
    click(4);
    EXPECT_EQ(bytesOf(kRecordFile), kIvanov + kSidorov);
    EXPECT_EQ(fileNames(), QStringList{kRecordFile});
}

TEST_F(RecordBookDeletion, DeletingTheOnlyRecordLeavesAnEmptyFileAndABlankFirstRecord) {
    writeFile(kRecordFile, kIvanov);
    start();
    dialogs_.answerMessages({rt::kYes, rt::kOk, rt::kOk});
    click(4);
    EXPECT_EQ(bytesOf(kRecordFile), QByteArray());
    EXPECT_EQ(shown(), (Shown{"", "", ""}));

    click(1);
    click(0);
    EXPECT_EQ(dialogs_.messages(), (std::vector<QString>{"Удалить запись?", "Это последняя запись",
                                                         "Это первая запись"}));
    EXPECT_EQ(bytesOf(kRecordFile), QByteArray());

    type("Text1", "Орлов");
    click(3);
    EXPECT_EQ(bytesOf(kRecordFile), record("Орлов", ""));
}

}  // namespace
}  // namespace recordbook::testing
