// Data files as users' folders have them: symbolic links, files of another owner and with narrow
// permissions, named pipes and devices in a data file's place, and record files too long for the
// program's numbers. Each has a defined outcome in the real programs.
#include "real_programs.h"

#include "rt/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace reliability {
namespace {

using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

QByteArray cp(const QString& text) {
    return rt::cp1251::encode(text);
}

const QByteArray kThreeRecords =
    cp("Иванов              5  "
       "Петров              4  "
       "Сидоров             3  ");
const QByteArray kLastTwoRecords = kThreeRecords.mid(23);

class OddFiles : public RealProgramsTest {
  protected:
    // Squeezes "Game.txt" with the real program, which then waits with its empty window.
    void squeeze() {
        auto child = start("spacesqueeze");
        EXPECT_TRUE(waitUntil([&] {
            return !child->running() ||
                   (bytesOf("Game.txt") == "a b" && !QFile::exists(pathOf("gametemp.txt")));
        })) << child->errors().toStdString();
        EXPECT_TRUE(child->running()) << child->errors().toStdString();
        EXPECT_TRUE(child->waitForReport(0ms).isEmpty());
    }

    // Deletes the record on show, record 1, with the record book.
    void deleteFirstRecord() {
        auto child = startScripted("recordbook");
        ASSERT_EQ(child->nextLine(), "shown") << child->errors().toStdString();
        child->send("click Command1 4");
        ASSERT_EQ(child->nextLine(), "message Удалить запись?");
        child->send("6");
        child->send("close");
        EXPECT_EQ(child->waitForExit(), 0) << child->errors().toStdString();
    }

    // Saves "help.txt" unchanged with helpedit.
    void saveHelp() {
        auto child = startScripted("helpedit");
        ASSERT_EQ(child->nextLine(), "shown") << child->errors().toStdString();
        child->send("click Command1");
        child->send("close");
        EXPECT_EQ(child->waitForExit(), 0) << child->errors().toStdString();
    }
};

// A replace writes the file a link points to, and the link stays.
TEST_F(OddFiles, LinkedDataFilesStayLinks) {
    ASSERT_TRUE(QDir(folder_.path()).mkdir("data"));
    put("data/game", "a   b");
    ASSERT_TRUE(QFile::link("data/game", pathOf("Game.txt")));
    put("data/records", kThreeRecords);
    ASSERT_TRUE(QFile::link(pathOf("data/records"), pathOf("ГруппаМенежмент")));

    squeeze();
    deleteFirstRecord();

    EXPECT_TRUE(QFileInfo(pathOf("Game.txt")).isSymLink());
    EXPECT_EQ(bytesOf("data/game"), QByteArray("a b"));
    EXPECT_TRUE(QFileInfo(pathOf("ГруппаМенежмент")).isSymLink());
    EXPECT_EQ(bytesOf("data/records"), kLastTwoRecords);
    EXPECT_EQ(QDir(pathOf("data")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"game", "records"}));
}

// A record file that its owner linked onto another file system, where no rename reaches: the
// deletion moves the copy as mv does (a copy beside the file, put in its place, then the copy
// removed), and the link stays.
TEST_F(OddFiles, ARecordFileOnAnotherFileSystem) {
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/recordbook-XXXXXX"));
    struct stat here {};
    struct stat there {};
    if (!elsewhere.isValid() || ::stat(QFile::encodeName(folder_.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(elsewhere.path()).constData(), &there) != 0 ||
        here.st_dev == there.st_dev) {
        GTEST_SKIP() << "no other file system at /dev/shm";
    }
    const QString records = elsewhere.filePath("records");
    writeAll(records, kThreeRecords);
    ASSERT_TRUE(QFile::link(records, pathOf("ГруппаМенежмент")));

    deleteFirstRecord();

    EXPECT_TRUE(QFileInfo(pathOf("ГруппаМенежмент")).isSymLink());
    EXPECT_EQ(readAll(records), kLastTwoRecords);
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"records"});
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"ГруппаМенежмент"});
}

// Run by root on a group's files: the replaced files keep their owner, group and mode.
TEST_F(OddFiles, OwnerGroupAndModeSurviveAReplace) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give the files to the user nobody";
    }
    put("Game.txt", "a   b");
    put("ГруппаМенежмент", kThreeRecords);
    put("help.txt", cp("Справка\r\n"));
    const QStringList names = {"Game.txt", "ГруппаМенежмент", "help.txt"};
    for (const QString& name : names) {
        QByteArray path = QFile::encodeName(pathOf(name));
        ASSERT_EQ(::chown(path.constData(), kNobody, kNogroup), 0);
        ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    }

    squeeze();
    deleteFirstRecord();
    saveHelp();

    EXPECT_EQ(bytesOf("ГруппаМенежмент"), kLastTwoRecords);
    EXPECT_EQ(bytesOf("help.txt"), cp("Справка\r\n\r\n"));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        struct stat info = infoOf(name);
        EXPECT_EQ(info.st_uid, kNobody);
        EXPECT_EQ(info.st_gid, kNogroup);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
}

// A named pipe in a data file's place would be waited on for ever, or replaced by a file.
TEST_F(OddFiles, ANamedPipeForADataFileIsRefusedAtOnce) {
    struct Case {
        const char* program;
        const char* file;
    };
    const Case cases[] = {
        {"helpedit", "help.txt"},           {"rosterview", "ГруппаЭкономистов"},
        {"spacesqueeze", "Game.txt"},       {"recordbook", "ГруппаМенежмент"},
        {"rosteradd", "ГруппаЭкономистов"}, {"rostermake", "ГруппаЭкономистов"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        QFile::remove(pathOf(c.file));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pathOf(c.file)).constData(), 0644), 0);
        auto child = start(c.program);
        QString report = child->waitForReport(1s);
        EXPECT_TRUE(isReportOf(report, 75)) << report.toStdString();
        EXPECT_TRUE(S_ISFIFO(infoOf(c.file).st_mode));
        EXPECT_FALSE(QFile::exists(pathOf("gametemp.txt")));
    }
}

// The counts do not fit the program's 32-bit numbers: the record book ends before it writes.
TEST_F(OddFiles, RecordFilesTooLongToCount) {
    for (qint64 records : {(qint64{1} << 31) + 10, (qint64{1} << 32) + 3}) {
        SCOPED_TRACE(records);
        const qint64 size = 23 * records;
        {
            QFile file(pathOf("ГруппаМенежмент"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(file.resize(size));
        }
        auto child = start("recordbook");
        QString report = child->waitForReport(10s);
        EXPECT_TRUE(isReportOf(report, 6)) << report.toStdString();
        EXPECT_EQ(QFileInfo(pathOf("ГруппаМенежмент")).size(), size);
        EXPECT_EQ(infoOf("ГруппаМенежмент").st_blocks, 0);
    }
}

// The largest count the program's numbers hold: one record more, or the deletion loop's step past
// the last record, does not fit, and the record book ends before it writes anything.
TEST_F(OddFiles, ARecordFileOfTheLargestCount) {
    struct Case {
        const char* command;
        const char* click;
        bool asks;
    };
    const Case cases[] = {{"Новая запись", "click Command1 2", false},
                          {"Удалить", "click Command1 4", true}};
    const qint64 size = qint64{23} * 2147483647;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        {
            QFile file(pathOf("ГруппаМенежмент"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(file.resize(size));
        }
        auto child = startScripted("recordbook");
        ASSERT_EQ(child->nextLine(), "shown") << child->errors().toStdString();
        child->send(c.click);
        if (c.asks) {
            ASSERT_EQ(child->nextLine(), "message Удалить запись?");
            child->send("6");
        }
        const QString said = QString::fromUtf8(child->nextLine());
        EXPECT_TRUE(said.startsWith("report ") && isReportOf(said, 6)) << said.toStdString();
        EXPECT_EQ(child->waitForExit(), 6);
        EXPECT_EQ(QFileInfo(pathOf("ГруппаМенежмент")).size(), size);
        EXPECT_EQ(infoOf("ГруппаМенежмент").st_blocks, 0);
        EXPECT_FALSE(QFile::exists(pathOf("ГруппаМенежмент.tmp")));
    }
}

}  // namespace
}  // namespace reliability
