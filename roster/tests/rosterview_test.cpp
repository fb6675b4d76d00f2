/*
 * Checks that rosterview lists a roster line for line and leaves the file alone. The form reads in
 * its constructor, so the roster is written first and the items can be compared as soon as the
 * form exists. The last test goes through rt::runForm() instead, which turns a failed opening into
 * a report and an exit status.
 */
#include "roster_fixture.h"
#include "rosterview/form1.h"

#include "rt/files.h"
#include "rt/program.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

using namespace roster_tests;

class RosterviewTest : public RosterTest {};

// How lines are split is line reading's (the runtime's tests); here the roster is listed line for
// line, whatever it holds.
TEST_F(RosterviewTest, ListsEveryLineAsStored) {
    const QString ivanov = QStringLiteral("\"Иванов              \",\"5  \"");
    // 13 characters of name and 7 of padding fill the 20; the quote and the comma inside would
    // mislead a reader that split fields.
    const QString quoted = QStringLiteral("\"О\"Коннор, Шон       \",\"4  \"");
    const QString petrova = QStringLiteral("\"Петрова             \",\"3  \"");
    struct Case {
        const char* name;
        QByteArray roster;
        QStringList items;
    };
    // Both kinds of line end give the same items, and a last line without one still counts. An
    // empty line between others is an item of its own, while the final line end adds none. The 1
    // MB line, 1 << 20 = 1048576 characters, must arrive uncut.
    const std::vector<Case> cases = {
        {"CR LF line ends",
         cp1251(ivanov + "\r\n" + quoted + "\r\n" + petrova + "\r\n"),
         {ivanov, quoted, petrova}},
        {"LF line ends",
         cp1251(ivanov + "\n" + quoted + "\n" + petrova + "\n"),
         {ivanov, quoted, petrova}},
        {"no final line end",
         cp1251(ivanov + "\r\n" + quoted + "\r\n" + petrova),
         {ivanov, quoted, petrova}},
        {"an empty line", cp1251(ivanov + "\r\n\r\n" + petrova + "\r\n"), {ivanov, "", petrova}},
        {"spaces at both ends", cp1251("  Иванов, 5  \r\n"), {"  Иванов, 5  "}},
        {"an unclosed quote", cp1251("\"Иванов,\"5\r\n\"Петров\r\n"), {"\"Иванов,\"5", "\"Петров"}},
        {"a 1 MB line", QByteArray(1 << 20, 'x') + "\r\n", {QString(1 << 20, u'x')}},
        {"empty roster", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(kRoster, c.roster);
        rosterview::Form1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(itemsOf(form), c.items);
        // Listing only reads: the bytes are unchanged and the folder gains no file.
        EXPECT_EQ(bytesOf(kRoster), c.roster);
        EXPECT_EQ(fileNames(), QStringList{kRoster});
        EXPECT_EQ(rt::freeFile(), 1);
        // Neither an input box nor an error report appeared.
        EXPECT_TRUE(dialogs_.shown().empty());
    }
}

TEST_F(RosterviewTest, RostermakeRosterShowsFiveQuotedItemsOf28Characters) {
    writeFile(kRoster, rosterOf(kFive));
    rosterview::Form1 form;
    const QStringList items = itemsOf(form);
    ASSERT_EQ(items.size(), 5);
    for (qsizetype row = 0; row < items.size(); ++row) {
        // 22 + 1 + 5 characters: reading a line removes its CR LF but not its quotes.
        EXPECT_EQ(items[row].size(), 28);
        EXPECT_TRUE(items[row].startsWith(u'"') && items[row].endsWith(u'"'));
        // Putting the line end back has to give the stored 30 bytes again.
        EXPECT_EQ(cp1251(items[row] + "\r\n"), rosterLine(kFive[static_cast<size_t>(row)].surname,
                                                          kFive[static_cast<size_t>(row)].grade));
    }
    EXPECT_EQ(form.windowTitle(), "Form1");
}

TEST_F(RosterviewTest, MissingRosterEndsWithTheReportAndNoWindow) {
    int status = 0;
    {
        rt::testing::CapturedStderr quiet;
        status = rt::runForm<rosterview::Form1>();
    }
    // The exit status is the number of the reported error.
    EXPECT_EQ(status, 53);
    EXPECT_EQ(
        dialogs_.reports(),
        std::vector<QString>{QStringLiteral("Ошибка 53: Файл не найден: ") + pathOf(kRoster)});
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->isVisible());
    }
    // Opening for input must not create the missing roster.
    EXPECT_TRUE(fileNames().isEmpty());
}

}  // namespace
