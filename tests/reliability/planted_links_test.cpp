// Symbolic links that another user of a class folder plants where a program will write, to make it
// write into the victim's home: a dangling link where a temporary file is made, and a link swapped
// in again and again while the program runs. No such link makes a program write, create or take
// the attributes of a file outside the folder; the program ends with "Доступ запрещён" instead,
// and the shared data file stays a regular file, with its old content or the right new one. The
// user's own links are followed as before.
#include "shared_folder.h"

#include "rt/codepage.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace reliability {
namespace {

using namespace std::chrono_literals;

constexpr const User& kVictim = kUserA;
constexpr const User& kAttacker = kUserB;

const QByteArray kAttackersText = "echo planted  by  another\n";
const QByteArray kAttackersTextSqueezed = "echo planted by another\n";

QByteArray squeezed(const QByteArray& text) {
    QByteArray result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != ' ' || i == 0 || text[i - 1] != ' ') {
            result += text[i];
        }
    }
    return result;
}

class PlantedLinks : public SharedFolderTest {
  protected:
    struct stat lstatOf(const QString& path) const {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            info.st_mode = 0;
        }
        return info;
    }
    bool isRegular(const QString& path) const { return S_ISREG(lstatOf(path).st_mode); }
    bool exists(const QString& path) const { return lstatOf(path).st_mode != 0; }
};

TEST_F(PlantedLinks, ADanglingLinkForTheSqueezesTemporaryFile) {
    plantFile("Game.txt", kAttackersText, kAttacker);
    plantLink("gametemp.txt", homePath(".bash_aliases"), kAttacker);
    auto victim = startAs(kVictim, "spacesqueeze");
    const QString report = victim->waitForReport(20s);
    EXPECT_TRUE(isReportOf(report, 70)) << report.toStdString() << victim->errors().toStdString();
    EXPECT_FALSE(exists(homePath(".bash_aliases")));
    EXPECT_TRUE(isRegular(classPath("Game.txt")));
    EXPECT_EQ(readAll(classPath("Game.txt")), kAttackersText);
}

TEST_F(PlantedLinks, ADanglingLinkForTheDeletionsCopy) {
    const QByteArray records =
        rt::cp1251::encode(QStringLiteral("echo planted;      5  Петров              4  "));
    plantFile("ГруппаМенежмент", records, kAttacker);
    plantLink("ГруппаМенежмент.tmp", homePath(".bash_aliases"), kAttacker);
    auto victim = startScriptedAs(kVictim, "recordbook");
    ASSERT_EQ(victim->nextLine(), "shown") << victim->errors().toStdString();
    victim->send("click Command1 4");
    ASSERT_EQ(victim->nextLine(), "message Удалить запись?");
    victim->send("6");
    const QString said = QString::fromUtf8(victim->nextLine());
    EXPECT_TRUE(said.startsWith("report ") && isReportOf(said, 70)) << said.toStdString();
    EXPECT_EQ(victim->waitForExit(), 70);
    EXPECT_FALSE(exists(homePath(".bash_aliases")));
    EXPECT_TRUE(isRegular(classPath("ГруппаМенежмент")));
    const QByteArray left = readAll(classPath("ГруппаМенежмент"));
    EXPECT_TRUE(left == records || left == records.mid(23)) << left.toStdString();
    EXPECT_EQ(lstatOf(classPath("ГруппаМенежмент")).st_uid, kAttacker.uid);
}

// The attacker keeps putting a link to the victim's ~/.profile in the temporary file's place, as
// fast as a process can, while the victim squeezes, run after run.
TEST_F(PlantedLinks, ALinkSwappedInWhileTheProgramRuns) {
    const QByteArray profile = "PATH=$HOME/bin:$PATH\n";
    plantFile(homePath(".profile"), profile, kVictim);
    QByteArray text;
    for (int word = 0; text.size() < 2'000'000; ++word) {
        text += QByteArray::number(word) + QByteArray(word % 4, ' ');
    }
    const QByteArray result = squeezed(text);
    auto swapper = runAs(kAttacker, QStringLiteral("/usr/bin/perl"),
                         {"-e",
                          "while (1) { symlink($ARGV[0], \"x.$$\"); rename(\"x.$$\", "
                          "\"gametemp.txt\"); unlink(\"gametemp.txt\") if rand() < 0.5 }",
                          homePath(".profile")});
    for (int run = 1; run <= 8; ++run) {
        SCOPED_TRACE(run);
        plantFile("Game.txt", text, kAttacker);
        auto victim = startAs(kVictim, "spacesqueeze");
        QString report;
        EXPECT_TRUE(waitUntil(
            [&] {
                report = victim->waitForReport(0ms);
                return !report.isEmpty() || !victim->running() ||
                       QFileInfo(classPath("Game.txt")).size() == result.size();
            },
            30s));
        if (report.isEmpty()) {
            // The squeeze is in place; what follows is the removal of the temporary file.
            report = victim->waitForReport(500ms);
        }
        // Refused at the link, or at the name the attacker removed under it.
        EXPECT_TRUE(report.isEmpty() || isReportOf(report, 70) || isReportOf(report, 53))
            << report.toStdString();
        victim.reset();
        EXPECT_EQ(readAll(homePath(".profile")), profile);
        EXPECT_TRUE(isRegular(homePath(".profile")));
        EXPECT_TRUE(isRegular(classPath("Game.txt")));
        const QByteArray left = readAll(classPath("Game.txt"));
        EXPECT_TRUE(left == text || left == result) << left.size() << " bytes";
    }
    EXPECT_TRUE(swapper->running()) << swapper->errors().toStdString();
}

// A link is followed when its owner is the user running the program, or root; another's is refused
// and its target stays as it was.
TEST_F(PlantedLinks, OnlyTheUsersOwnLinksAndRootsAreFollowed) {
    struct Case {
        const char* whose;
        User owner;
        bool followed;
    };
    for (const Case& c : {Case{"the victim's", kVictim, true}, Case{"root's", User{0, 0}, true},
                          Case{"the attacker's", kAttacker, false}}) {
        SCOPED_TRACE(c.whose);
        plantFile(homePath("game"), kAttackersText, kVictim);
        plantLink("Game.txt", homePath("game"), c.owner);
        auto victim = startAs(kVictim, "spacesqueeze");
        QString report;
        waitUntil(
            [&] {
                report = victim->waitForReport(0ms);
                return !report.isEmpty() || (readAll(homePath("game")) != kAttackersText &&
                                             !exists(classPath("gametemp.txt")));
            },
            20s);
        if (c.followed) {
            EXPECT_TRUE(report.isEmpty()) << report.toStdString();
            EXPECT_EQ(readAll(homePath("game")), kAttackersTextSqueezed);
        } else {
            EXPECT_TRUE(isReportOf(report, 70)) << report.toStdString();
            EXPECT_EQ(readAll(homePath("game")), kAttackersText);
        }
        EXPECT_TRUE(S_ISLNK(lstatOf(classPath("Game.txt")).st_mode));
        EXPECT_FALSE(exists(classPath("gametemp.txt")));
    }
}

}  // namespace
}  // namespace reliability
