// What a rewrite in place that a kill or a power cut cut short leaves: the file, torn, and beside
// it the synced copy of its old content. Every open of the file puts the old content back first,
// whatever it opens the file for; a copy that the user did not make is never put back.
#include "rt/detail/statements/file_table.h"
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/sequential.h"
#include "rt/test_support.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// A reader whose put-back the disk refuses is refused in turn, never handed the torn text; the
// copy stays for the next open.
TEST_F(InPlaceRewrite, AReaderThatCannotPutBackTheOldTextReadsNothing) {
    leaveACutRewrite();
    rt::sys::setFaultHook(
        [](rt::sys::Op op, const QString&) { return op == rt::sys::Op::Write ? ENOSPC : 0; });
    const int error = rt::testing::errorOf([] { rt::open("data", Mode::Input, 1); });
    rt::sys::setFaultHook({});
    rt::files().abandonAll();
    EXPECT_EQ(error, 61);
    EXPECT_TRUE(exists(copy_));
    rt::open("data", Mode::Input, 1);
    EXPECT_EQ(rt::lineInput(1), QStringLiteral("old"));
    rt::close(1);
}

// A program rewriting the file in place holds it: its copy is no leftover, and a reader reads the
// file as it is meanwhile.
TEST_F(InPlaceRewrite, AReaderMeanwhileLeavesTheCopyOfARewriteUnderWay) {
    leaveACutRewrite();
    const int rewriting = ::open(QFile::encodeName(pathOf("data")).constData(), O_RDWR);
    ASSERT_GE(rewriting, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(rewriting, F_OFD_SETLK, &whole), 0);
    rt::open("data", Mode::Input, 1);
    EXPECT_EQ(rt::lineInput(1), QStringLiteral("torn"));
    rt::close(1);
    ::close(rewriting);
    EXPECT_TRUE(exists(copy_));
}

// The copy of the old text is readable by its maker alone, whatever the umask lets others read:
// the file may be another user's who let only some read it. On a disk that makes no file without
// a name, the new text's own name goes once it is written in place.
TEST_F(InPlaceRewrite, TheCopyOfTheOldTextIsItsMakersAlone) {
    for (const bool withoutUnnamedFiles : {false, true}) {
        SCOPED_TRACE(withoutUnnamedFiles ? "a disk without unnamed files" : "any disk");
        writeFile("data", "old\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(pathOf("data")).constData(), 0604), 0);
        bool copied = false;
        int opens = 0;
        // A mode refused, as another user's file cannot be given back to them: rewritten in place.
        rt::sys::setFaultHook([&](rt::sys::Op op, const QString&) {
            for (const QString& name : fileNames()) {
                struct stat info {};
                if (name.startsWith("data.~old-") &&
                    ::stat(QFile::encodeName(pathOf(name)).constData(), &info) == 0) {
                    copied = true;
                    EXPECT_EQ(info.st_mode & 077, 0U);
                }
            }
            // The open of the new text comes after the one of the old file.
            if (op == rt::sys::Op::Open && ++opens == 2 && withoutUnnamedFiles) {
                return EOPNOTSUPP;
            }
            return op == rt::sys::Op::Chmod ? EPERM : 0;
        });
        const mode_t before = ::umask(022);
        rt::open("data", Mode::Output, 1);
        rt::print(1, {"new"});
        rt::close(1);
        ::umask(before);
        rt::sys::setFaultHook({});
        EXPECT_TRUE(copied);
        EXPECT_EQ(bytesOf("data"), QByteArray("new\r\n"));
        EXPECT_EQ(fileNames(), QStringList{"data"});
    }
}

// A copy that another puts in the copy's place after the open, which refuses one already there,
// is refused as that one is: the file keeps its old text, the planted one stays as it was.
TEST_F(InPlaceRewrite, ACopyPlantedDuringTheRewriteIsRefused) {
    writeFile("data", "old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(pathOf("data")).constData(), 0604), 0);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pathOf("data")).constData(), &info), 0);
    const QString planted = "data.~old-" + QString::number(info.st_ino);
    rt::sys::setFaultHook([&](rt::sys::Op op, const QString&) {
        if ((op == rt::sys::Op::Link || op == rt::sys::Op::Rename) && !exists(planted)) {
            writeFile(planted, "planted");
        }
        // A mode refused, as another user's file cannot be given back to them: rewritten in place.
        return op == rt::sys::Op::Chmod ? EPERM : 0;
    });
    rt::open("data", Mode::Output, 1);
    rt::print(1, {"new"});
    const int error = rt::testing::errorOf([] { rt::close(1); });
    rt::sys::setFaultHook({});
    EXPECT_EQ(error, 70);
    EXPECT_EQ(bytesOf("data"), QByteArray("old\r\n"));
    EXPECT_EQ(bytesOf(planted), QByteArray("planted"));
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

// A copy over a file that cannot be given back to its owner (its mode refused, as for another
// user's file) rewrites it in place where its user may write it, as root may any file; where its
// user may only read it, the copy is refused and nothing is left beside it.
using InPlaceRewritePermissions = InPlaceRewrite;

TEST_F(InPlaceRewritePermissions, AFileItsUserMayOnlyReadIsNeverRewritten) {
    writeFile("source", "new\r\n");
    writeFile("data", "old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(pathOf("data")).constData(), 0444), 0);
    rt::sys::setFaultHook(
        [](rt::sys::Op op, const QString&) { return op == rt::sys::Op::Chmod ? EPERM : 0; });
    const int error = rt::testing::errorOf([] { rt::copyReplacing("source", "data"); });
    rt::sys::setFaultHook({});
    const bool root = ::geteuid() == 0;
    EXPECT_EQ(error, root ? 0 : 70);
    EXPECT_EQ(bytesOf("data"), QByteArray(root ? "new\r\n" : "old\r\n"));
    EXPECT_EQ(fileNames(), (QStringList{"data", "source"}));
}

}  // namespace
