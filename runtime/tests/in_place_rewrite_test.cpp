// What a rewrite in place that a kill or a power cut cut short leaves: the file, torn, and beside
// it the synced copy of its old content. Every open of the file puts the old content back first,
// whatever it opens the file for; a copy that the user did not make is never put back.
#include "rt/detail/statements/file_table.h"
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/sequential.h"
#include "rt/test_support.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

using rt::Mode;

class InPlaceRewrite : public rt::testing::ProgramFolderTest {
  protected:
    // "data", torn, and the copy of its old content that a rewrite left, of `owner`.
    void leaveACutRewrite(uid_t owner = ::geteuid()) {
        writeFile("data", "torn");
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(pathOf("data")).constData(), &info), 0);
        copy_ = "data.~old-" + QString::number(info.st_ino);
        writeFile(copy_, "old\r\n");
        if (owner != ::geteuid()) {
            ASSERT_EQ(::chown(QFile::encodeName(pathOf(copy_)).constData(), owner, owner), 0);
        }
    }

    QString copy_;
};

struct Use {
    const char* name;
    std::function<void()> run;
};

const std::vector<Use>& uses() {
    static const std::vector<Use> all = {
        {"input", [] { rt::open("data", Mode::Input, 1); }},
        {"output", [] { rt::open("data", Mode::Output, 1); }},
        {"append", [] { rt::open("data", Mode::Append, 1); }},
        {"random", [] { rt::open("data", Mode::Random, 1, 5); }},
        {"binary", [] { rt::open("data", Mode::Binary, 1); }},
        {"copy from it", [] { rt::copyReplacing("data", "other"); }},
    };
    return all;
}

TEST_F(InPlaceRewrite, EveryOpenPutsBackWhatACutRewriteLeft) {
    for (const Use& use : uses()) {
        SCOPED_TRACE(use.name);
        QFile::remove(pathOf("other"));
        leaveACutRewrite();
        use.run();
        rt::files().abandonAll();
        EXPECT_EQ(bytesOf("data"), QByteArray("old\r\n"));
        EXPECT_FALSE(exists(copy_));
    }
    EXPECT_EQ(bytesOf("other"), QByteArray("old\r\n"));
}

// Anyone who may write the folder could have put that text beside the file.
TEST_F(InPlaceRewrite, AnotherUsersCopyIsNeverPutBack) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to make a file of another owner";
    }
    for (const Use& use : uses()) {
        SCOPED_TRACE(use.name);
        leaveACutRewrite(65534);
        EXPECT_EQ(rt::testing::errorOf(use.run), 70);
        rt::files().abandonAll();
        EXPECT_EQ(bytesOf("data"), QByteArray("torn"));
        EXPECT_TRUE(exists(copy_));
    }
}

// A copy left beside a file that has been replaced since is no one's to put back: the next
// replace removes it.
TEST_F(InPlaceRewrite, ACopyOfAReplacedFileGoes) {
    writeFile("data", "current\r\n");
    writeFile("data.~old-1", "old\r\n");
    rt::open("data", Mode::Input, 1);
    EXPECT_EQ(rt::lineInput(1), QStringLiteral("current"));
    rt::close(1);
    rt::open("data", Mode::Output, 1);
    rt::print(1, {"new"});
    rt::close(1);
    EXPECT_EQ(bytesOf("data"), QByteArray("new\r\n"));
    EXPECT_EQ(fileNames(), QStringList{"data"});
}

}  // namespace
