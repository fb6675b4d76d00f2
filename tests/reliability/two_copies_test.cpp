// Two programs at the same files at once, as two users of one group folder start them: a file
// that one has open for writing cannot be written, replaced or removed by the other, which ends
// at once with the report "Доступ запрещён", and every file stays whole.
#include "real_programs.h"

#include "rt/codepage.h"

#include <QFile>

namespace reliability {
namespace {

using namespace std::chrono_literals;

QByteArray cp(const QString& text) {
    return rt::cp1251::encode(text);
}

QByteArray rosterLine(const QString& surname, const QString& grade) {
    return cp(u'"' + surname.leftJustified(20) + QStringLiteral("\",\"") + grade.leftJustified(3) +
              QStringLiteral("\"\r\n"));
}

const QByteArray kFiveLines = rosterLine("Иванов", "5") + rosterLine("Петрова", "4") +
                              rosterLine("Сидоров", "3") + rosterLine("Кузнецова", "5") +
                              rosterLine("Смирнов", "4");
const QStringList kThreeAnswers = {"Новиков", "3", "Орлова", "5", "Зайцев", "4"};
const QByteArray kThreeLines =
    rosterLine("Новиков", "3") + rosterLine("Орлова", "5") + rosterLine("Зайцев", "4");

#if defined(__SANITIZE_ADDRESS__)
constexpr qsizetype kGameSize = qsizetype{2} << 20;
#else
constexpr qsizetype kGameSize = qsizetype{16} << 20;
#endif

// Answers the boxes of a scripted rosteradd whose first box is on show, and closes its window.
void answerRosterAdd(Child& child) {
    child.send(kThreeAnswers.front().toUtf8());
    for (const QString& answer : kThreeAnswers.mid(1)) {
        ASSERT_TRUE(child.nextLine().startsWith("input ")) << child.errors().toStdString();
        child.send(answer.toUtf8());
    }
    ASSERT_EQ(child.nextLine(), "shown") << child.errors().toStdString();
    child.send("close");
}

using TwoCopies = RealProgramsTest;

// The squeeze that comes second finds "Game.txt" or its temporary file held, and neither
// removes the other's temporary file nor copies it over "Game.txt".
TEST_F(TwoCopies, SpaceSqueezesStartedTogether) {
    QByteArray text;
    QByteArray squeezed;
    for (int word = 0; text.size() < kGameSize; ++word) {
        int spaces = word % 5;
        text += "слово" + QByteArray::number(word) + QByteArray(spaces, ' ');
        squeezed += "слово" + QByteArray::number(word) + (spaces > 0 ? " " : "");
    }
    for (int trial = 1; trial <= 3; ++trial) {
        SCOPED_TRACE(trial);
        put("Game.txt", text);
        auto first = start("spacesqueeze");
        auto second = start("spacesqueeze");
        QString reports[2];
        // Cheap enough to watch: the whole text is compared once all is over.
        auto finished = [&] {
            return QFile(pathOf("Game.txt")).size() == squeezed.size() &&
                   !QFile::exists(pathOf("gametemp.txt"));
        };
        bool settled = waitUntil(
            [&] {
                reports[0] = first->waitForReport(0ms);
                reports[1] = second->waitForReport(0ms);
                int reported = int{!reports[0].isEmpty()} + int{!reports[1].isEmpty()};
                return reported == 2 || (reported == 1 && finished());
            },
            20s);
        EXPECT_TRUE(settled) << "no report, or the other did not finish";
        int refused = isReportOf(reports[0], 70) + isReportOf(reports[1], 70);
        EXPECT_EQ(refused, 1) << reports[0].toStdString() << "\n" << reports[1].toStdString();
        EXPECT_TRUE(reports[0].isEmpty() || reports[1].isEmpty());
        // The one that was not refused squeezed the old text whole.
        QByteArray left = bytesOf("Game.txt");
        EXPECT_TRUE(left == squeezed)
            << left.size() << " bytes, not the " << squeezed.size() << " of the squeezed text";
    }
}

TEST_F(TwoCopies, ASecondRecordBookOnAnOpenRecordFile) {
    const QByteArray records = cp("Иванов              5  Петров              4  ");
    put("ГруппаМенежмент", records);
    auto first = start("recordbook");
    ASSERT_TRUE(waitUntilOpen(*first, pathOf("ГруппаМенежмент")));
    auto second = start("recordbook");
    QString report = second->waitForReport(5s);
    EXPECT_TRUE(isReportOf(report, 70)) << report.toStdString();
    EXPECT_TRUE(report.endsWith(pathOf("ГруппаМенежмент"))) << report.toStdString();
    EXPECT_EQ(bytesOf("ГруппаМенежмент"), records);
    EXPECT_TRUE(first->running());
    EXPECT_TRUE(first->waitForReport(0ms).isEmpty());
}

// Both are started before either is answered; then the first is answered, then the second if it
// is still there: either both lines go into the roster, or the second was refused at once.
TEST_F(TwoCopies, RosterAddsAnsweredOneAfterTheOther) {
    put("ГруппаЭкономистов", kFiveLines);
    auto first = startScripted("rosteradd");
    ASSERT_TRUE(first->nextLine().startsWith("input ")) << first->errors().toStdString();
    auto second = startScripted("rosteradd");
    QByteArray secondSays = second->nextLine();
    answerRosterAdd(*first);
    EXPECT_EQ(first->waitForExit(), 0) << first->errors().toStdString();
    if (secondSays.startsWith("report ")) {
        EXPECT_TRUE(isReportOf(QString::fromUtf8(secondSays), 70)) << secondSays.toStdString();
        EXPECT_EQ(second->waitForExit(), 70);
        EXPECT_EQ(bytesOf("ГруппаЭкономистов"), kFiveLines + kThreeLines);
        EXPECT_EQ(bytesOf("ГруппаЭкономистов").size(), 240);
    } else {
        answerRosterAdd(*second);
        EXPECT_EQ(second->waitForExit(), 0);
        EXPECT_EQ(bytesOf("ГруппаЭкономистов"), kFiveLines + kThreeLines + kThreeLines);
        EXPECT_EQ(bytesOf("ГруппаЭкономистов").size(), 330);
    }
}

// rostermake would write a new roster while rosteradd waits at its boxes to append to the old.
TEST_F(TwoCopies, RosterMakeWhileRosterAddWaitsAtItsBoxes) {
    put("ГруппаЭкономистов", kFiveLines);
    auto adding = startScripted("rosteradd");
    ASSERT_TRUE(adding->nextLine().startsWith("input ")) << adding->errors().toStdString();
    auto making = start("rostermake");
    QString report = making->waitForReport(5s);
    EXPECT_TRUE(isReportOf(report, 70)) << report.toStdString();
    EXPECT_EQ(bytesOf("ГруппаЭкономистов"), kFiveLines);
    answerRosterAdd(*adding);
    EXPECT_EQ(adding->waitForExit(), 0) << adding->errors().toStdString();
    EXPECT_EQ(bytesOf("ГруппаЭкономистов"), kFiveLines + kThreeLines);
}

}  // namespace
}  // namespace reliability
