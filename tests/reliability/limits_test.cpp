// The machine's limits reached for real: a full file system under a write in place or under a
// program's scratch file, and memory running out under a large help text. Each ends the program
// with the runtime's report and leaves the data file as it was, and no scratch file behind.
#include "real_programs.h"

#include "rt/codepage.h"

#include <QFile>
#include <QFileInfo>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace reliability {
namespace {

using namespace std::chrono_literals;

constexpr qint64 kPage = 4096;

// The test's folder is a small file system of its own, filled up but for the data files'
// last pages.
class FullFileSystem : public RealProgramsTest {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root, to mount a small file system";
        }
        QByteArray folder = QFile::encodeName(folder_.path());
        if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=256k") != 0) {
            GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) {
            ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
        }
    }

    // Takes every free page of the file system.
    void fill() {
        QFile filler(pathOf("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(kPage, 'f');
        while (filler.write(page) == kPage) {
        }
    }

    bool mounted_ = false;
};

// 178 records end 2 bytes short of a page: a new record finds room for 2 of its 23 bytes.
TEST_F(FullFileSystem, ANewRecordThatDoesNotFitLeavesTheOldLength) {
    const QByteArray records =
        rt::cp1251::encode(QStringLiteral("Иванов              5  ")).repeated(178);
    ASSERT_EQ(records.size(), kPage - 2);
    put("ГруппаМенежмент", records);
    fill();
    auto child = startScripted("recordbook");
    ASSERT_EQ(child->nextLine(), "shown") << child->errors().toStdString();
    child->send("click Command1 2");
    QString said = QString::fromUtf8(child->nextLine());
    EXPECT_TRUE(said.startsWith("report ") && isReportOf(said, 61)) << said.toStdString();
    EXPECT_EQ(child->waitForExit(), 61);
    EXPECT_EQ(bytesOf("ГруппаМенежмент"), records);
}

// 136 roster lines end 16 bytes short of a page: about half of the first new line would fit.
TEST_F(FullFileSystem, AnAppendThatDoesNotFitLeavesTheOldLength) {
    const QByteArray lines =
        rt::cp1251::encode(QStringLiteral("\"Иванов              \",\"5  \"\r\n")).repeated(136);
    ASSERT_EQ(lines.size(), kPage - 16);
    put("ГруппаЭкономистов", lines);
    fill();
    auto child = startScripted("rosteradd");
    for (const char* answer : {"Новиков", "3", "Орлова", "5", "Зайцев", "4"}) {
        ASSERT_TRUE(child->nextLine().startsWith("input ")) << child->errors().toStdString();
        child->send(answer);
    }
    QString said = QString::fromUtf8(child->nextLine());
    EXPECT_TRUE(said.startsWith("report ") && isReportOf(said, 61)) << said.toStdString();
    EXPECT_EQ(child->waitForExit(), 61);
    EXPECT_EQ(bytesOf("ГруппаЭкономистов"), lines);
}

// A squeeze whose temporary file, or whose copy over "Game.txt", does not fit: the temporary file
// goes again with the report, so the space it took is the user's again.
TEST_F(FullFileSystem, ASqueezeThatDoesNotFitGivesBackItsTemporaryFile) {
    struct Case {
        const char* failing;
        qsizetype size;
    };
    for (const Case& c : {Case{"the copy", 100 << 10}, Case{"the temporary file", 150 << 10}}) {
        SCOPED_TRACE(c.failing);
        const QByteArray text = QByteArray("word  ").repeated(c.size / 6);
        put("Game.txt", text);
        auto child = startScripted("spacesqueeze");
        QString said = QString::fromUtf8(child->nextLine());
        EXPECT_TRUE(said.startsWith("report ") && isReportOf(said, 61)) << said.toStdString();
        EXPECT_EQ(child->waitForExit(), 61);
        EXPECT_EQ(bytesOf("Game.txt"), text);
        EXPECT_FALSE(QFile::exists(pathOf("gametemp.txt")));
    }
}

// A deletion whose copy of the records does not fit: the copy goes again with the report.
TEST_F(FullFileSystem, ADeletionThatDoesNotFitGivesBackItsCopy) {
    const QByteArray records =
        rt::cp1251::encode(QStringLiteral("Иванов              5  ")).repeated(6000);
    put("ГруппаМенежмент", records);
    auto child = startScripted("recordbook");
    ASSERT_EQ(child->nextLine(), "shown") << child->errors().toStdString();
    child->send("click Command1 4");
    ASSERT_EQ(child->nextLine(), "message Удалить запись?");
    child->send("6");
    QString said = QString::fromUtf8(child->nextLine());
    EXPECT_TRUE(said.startsWith("report ") && isReportOf(said, 61)) << said.toStdString();
    EXPECT_EQ(child->waitForExit(), 61);
    EXPECT_EQ(bytesOf("ГруппаМенежмент"), records);
    EXPECT_FALSE(QFile::exists(pathOf("ГруппаМенежмент.tmp")));
}

using OutOfMemory = RealProgramsTest;

// A help text of 600 MB under a limit of 3 GB of address space: the text, its conversion and the
// box's copy of it do not all fit.
TEST_F(OutOfMemory, AHugeHelpTextIsReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    constexpr qint64 kSize = qint64{600} << 20;
    {
        QFile help(pathOf("help.txt"));
        ASSERT_TRUE(help.open(QIODevice::WriteOnly));
        ASSERT_TRUE(help.resize(kSize));
    }
    auto limited = [] {
        rlimit limit{3'000'000ul * 1024, 3'000'000ul * 1024};
        ::setrlimit(RLIMIT_AS, &limit);
    };
    ASSERT_TRUE(QFile::copy(builtProgram("helpedit"), pathOf("helpedit")));
    auto child =
        std::make_unique<Child>(pathOf("helpedit"), QStringList{}, folder_.path(), limited);
    QString report = child->waitForReport(2min);
    EXPECT_TRUE(isReportOf(report, 7)) << child->errors().toStdString();
    EXPECT_TRUE(child->running()) << "it ended without its report box";
    EXPECT_EQ(QFileInfo(pathOf("help.txt")).size(), kSize);
}

// Memory that runs out in Qt's own event handling, outside every event handler of the program:
// each paint of the window. The report is the runtime's, as for a handler, and the exception never
// goes on through Qt's code, which Qt does not support (it says so on standard error, and what
// happens next is left to chance).
TEST_F(OutOfMemory, RunningOutWhilePaintingIsReported) {
    auto child = startScripted("painting-out-of-memory");
    const QString said = QString::fromUtf8(child->nextLine());
    EXPECT_TRUE(said.startsWith("report ") && isReportOf(said, 7))
        << said.toStdString() << child->errors().toStdString();
    EXPECT_EQ(child->waitForExit(), 7);
    EXPECT_FALSE(child->errors().contains("exception")) << child->errors().toStdString();
}

}  // namespace
}  // namespace reliability
