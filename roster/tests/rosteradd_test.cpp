/*
 * Runs rosteradd against real files in a test folder, with scripted answers in place of a user.
 * The forms do their work in their constructors, so answers have to be queued before a form is
 * made and the file can be checked right after. Rostermake supplies a genuine roster to extend and
 * rosterview reads the result back, which ties the three programs to one line format.
 */
#include "roster_fixture.h"
#include "rosteradd/form1.h"
#include "rostermake/form1.h"
#include "rosterview/form1.h"

#include "rt/files.h"
#include "rt/program.h"

#include <cerrno>
#include <memory>

namespace {

using namespace roster_tests;

class RosteraddTest : public RosterTest {
  protected:
    std::unique_ptr<rosteradd::Form1> addToRoster(const std::vector<Typed>& students) {
        answer(students);
        return std::make_unique<rosteradd::Form1>();
    }
};

std::vector<QString> expectedPrompts() {
    return {"Введите фамилию", "Введите оценку",  "Введите фамилию",
            "Введите оценку",  "Введите фамилию", "Введите оценку"};
}

QStringList linesOf(const QByteArray& roster) {
    QStringList lines = rt::cp1251::decode(roster).split(QStringLiteral("\r\n"));
    // The roster ends with a line end, so splitting leaves an empty piece after the last line.
    lines.removeLast();
    return lines;
}

TEST_F(RosteraddTest, AppendsAfterRostermakeAndRosterviewListsTheNewOnesLast) {
    answer(kFive);
    rostermake::Form1 made;
    const QByteArray five = bytesOf(kRoster);
    // Five lines of 30 bytes.
    ASSERT_EQ(five.size(), 150);

    auto form = addToRoster(kThree);
    const std::vector<QString> prompts = dialogs_.inputs();
    // Ten boxes from rostermake and six from rosteradd; the first ten are skipped below.
    ASSERT_EQ(prompts.size(), 16u);
    EXPECT_EQ(std::vector<QString>(prompts.begin() + 10, prompts.end()), expectedPrompts());
    EXPECT_EQ(bytesOf(kRoster), five + rosterOf(kThree));
    EXPECT_TRUE(form->children().isEmpty());
    EXPECT_EQ(form->windowTitle(), "Form1");
    // Number 1 is free again, so the forms closed what they opened.
    EXPECT_EQ(rt::freeFile(), 1);

    rosterview::Form1 eight;
    EXPECT_EQ(itemsOf(eight), linesOf(rosterOf(kFive) + rosterOf(kThree)));
    for (const QString& item : itemsOf(eight)) {
        // A stored line without its CR LF: 22 for the quoted surname, 1 for the comma, 5 for the
        // quoted grade.
        EXPECT_EQ(item.size(), 28);
    }

    // The cancelled student in the middle still takes a line, with both fields blank.
    const std::vector<Typed> more = {{"Ли", "2"}, {QString(), QString()}, {"Юн", "5"}};
    addToRoster(more);
    rosterview::Form1 eleven;
    EXPECT_EQ(itemsOf(eleven), linesOf(rosterOf(kFive) + rosterOf(kThree) + rosterOf(more)));
    EXPECT_EQ(fileNames(), QStringList{kRoster});
    EXPECT_TRUE(dialogs_.reports().empty());
}

TEST_F(RosteraddTest, MissingRosterIsCreatedWithThreeLines) {
    addToRoster(kThree);
    EXPECT_EQ(dialogs_.inputs(), expectedPrompts());
    EXPECT_EQ(inputDescriptions(), studentsAskedFor(3));
    EXPECT_EQ(bytesOf(kRoster), rosterOf(kThree));
    EXPECT_EQ(bytesOf(kRoster).size(), 90);
}

// The roster that was there stays whole whichever step fails.
TEST_F(RosteraddTest, FailureReportsAndKeepsTheRoster) {
    struct Case {
        const char* name;
        rt::sys::Op op;
        int errnoValue;
        int errorNumber;
        size_t boxesShown;
    };
    // The file is opened before the first question, so a refused opening shows no box. Written
    // lines reach the disk only after the last answer, so a full disk shows up after all six.
    const std::vector<Case> cases = {
        {"opening refused", rt::sys::Op::Open, EACCES, 70, 0},
        {"disk full", rt::sys::Op::Write, ENOSPC, 61, 6},
    };
    const QByteArray five = rosterOf(kFive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(kRoster, five);
        // Boxes of this case only: an open that fails leaves their answers unused.
        rt::testing::ScriptedDialogs dialogs;
        for (const Typed& student : kThree) {
            dialogs.answerInputs({student.surname, student.grade});
        }
        int status = 0;
        {
            // The failure is confined to this block; the checks below read the folder with file
            // access working normally.
            rt::testing::FailNth failing(c.op, 1, c.errnoValue);
            rt::testing::CapturedStderr quiet;
            status = rt::runForm<rosteradd::Form1>();
        }
        EXPECT_EQ(status, c.errorNumber);
        EXPECT_EQ(dialogs.inputs().size(), c.boxesShown);
        ASSERT_EQ(dialogs.reports().size(), 1u);
        EXPECT_TRUE(
            dialogs.reports().front().startsWith(QStringLiteral("Ошибка %1: ").arg(c.errorNumber)));
        // Compared by its start only, since a failed write may leave something after the old
        // lines.
        EXPECT_TRUE(bytesOf(kRoster).startsWith(five));
        EXPECT_EQ(fileNames(), QStringList{kRoster});
        EXPECT_EQ(rt::freeFile(), 1);
    }
}

}  // namespace
