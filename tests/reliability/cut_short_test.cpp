// A run that a signal ends before its window shows, as a session ending does while rosteradd's
// boxes are up: it ends at once, without going on with empty answers, and leaves no file that
// it made and left empty. A file that was there stays as it was.
#include "real_programs.h"

#include <QFileInfo>

#include <csignal>

namespace reliability {
namespace {

const QString kRoster = QStringLiteral("ГруппаЭкономистов");

using CutShort = RealProgramsTest;

TEST_F(CutShort, ASignalAtTheBoxesLeavesNoEmptyRosterBehind) {
    struct Case {
        const char* name;
        int signal;
        // The roster beforehand; null for none.
        QByteArray roster;
        // The answers given before the signal.
        int answers;
    };
    const QByteArray fiveLines = QByteArray("\"Ivanov              \",\"5  \"\r\n").repeated(5);
    const Case cases[] = {
        {"SIGTERM, no roster", SIGTERM, QByteArray(), 0},
        {"SIGINT, no roster", SIGINT, QByteArray(), 0},
        {"SIGHUP, no roster", SIGHUP, QByteArray(), 0},
        {"SIGTERM after one student, no roster", SIGTERM, QByteArray(), 2},
        {"SIGTERM, an empty roster of the user's", SIGTERM, QByteArray(""), 0},
        {"SIGTERM, a roster of five", SIGTERM, fiveLines, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pathOf(kRoster));
        if (!c.roster.isNull()) {
            put(kRoster, c.roster);
        }
        auto child = startScripted("rosteradd");
        for (int answer = 0; answer < c.answers; ++answer) {
            ASSERT_TRUE(child->nextLine().startsWith("input ")) << child->errors().toStdString();
            child->send(answer % 2 == 0 ? "Новиков" : "3");
        }
        ASSERT_TRUE(child->nextLine().startsWith("input ")) << child->errors().toStdString();
        ASSERT_TRUE(QFileInfo::exists(pathOf(kRoster)));
        ::kill(static_cast<pid_t>(child->pid()), c.signal);
        EXPECT_EQ(child->waitForExit(), -1) << "not ended by the signal";
        if (c.roster.isNull()) {
            EXPECT_FALSE(QFileInfo::exists(pathOf(kRoster))) << "the empty roster stays";
        } else {
            EXPECT_EQ(bytesOf(kRoster), c.roster);
        }
    }
}

}  // namespace
}  // namespace reliability
