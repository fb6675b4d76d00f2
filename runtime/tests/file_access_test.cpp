// Who may have a file: a file open to write is no other writer's, and only regular files are
// data files. Two open file descriptions of one process exclude each other as two programs do,
// so one process shows it.
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/records.h"
#include "rt/sequential.h"
#include "rt/test_support.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace {

using rt::Mode;
using rt::testing::errorOf;

class FileAccessTest : public rt::testing::ProgramFolderTest {
  protected:
    void SetUp() override {
        writeFile("f", "old\r\n");
        writeFile("g", "other\r\n");
    }
};

struct Use {
    const char* name;
    std::function<void()> run;
};

// Every way another program could write, replace or remove "f", or take it as it is written.
// Names without a folder are in the current directory, which is the test's folder.
std::vector<Use> writingUses() {
    auto opening = [](Mode mode) { return [mode] { rt::open("f", mode, 2, 5); }; };
    return {
        {"open for output", opening(Mode::Output)},
        {"open for append", opening(Mode::Append)},
        {"open for random access", opening(Mode::Random)},
        {"open for binary access", opening(Mode::Binary)},
        {"remove", [] { rt::remove("f"); }},
        {"move over it", [] { rt::moveReplacing("g", "f"); }},
        {"copy over it", [] { rt::copyReplacing("g", "f"); }},
        {"move it", [] { rt::moveReplacing("f", "h"); }},
        {"copy it", [] { rt::copyReplacing("f", "h"); }},
    };
}

TEST_F(FileAccessTest, AFileOpenToWriteIsNoOtherWritersAndChangesNothing) {
    for (Mode holding : {Mode::Output, Mode::Append, Mode::Random, Mode::Binary}) {
        for (const Use& use : writingUses()) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(holding) << ", " << use.name);
            rt::open(pathOf("f"), holding, 1, 5);
            EXPECT_EQ(errorOf(use.run), 70);
            EXPECT_FALSE(rt::isOpen(2));
            rt::files().abandonAll();
            EXPECT_EQ(bytesOf("f"), QByteArray("old\r\n"));
            EXPECT_EQ(bytesOf("g"), QByteArray("other\r\n"));
            EXPECT_EQ(fileNames(), (QStringList{"f", "g"}));
        }
    }
}

TEST_F(FileAccessTest, ClosingLetsTheNextWriterIn) {
    rt::open(pathOf("f"), Mode::Random, 1, 5);
    rt::close(1);
    rt::open(pathOf("f"), Mode::Binary, 1);
    rt::close(1);
    rt::remove(pathOf("f"));
    EXPECT_FALSE(exists("f"));
}

// Reading takes no lock, and no lock stops it.
TEST_F(FileAccessTest, ReadingNeitherWaitsNorStopsAWriter) {
    rt::open(pathOf("f"), Mode::Input, 1);
    rt::open(pathOf("f"), Mode::Random, 2, 5);
    rt::open(pathOf("f"), Mode::Input, 3);
    EXPECT_EQ(rt::lineInput(3), QStringLiteral("old"));
    rt::closeAll();
}

// The lock that keeps writers out needs a descriptor open for writing: a reader's flock, which
// the shell's `flock -x` takes on any file it can read, keeps no writer out. A read lock of the
// system's own still does, for as long as it is held, as a copy's does while it copies.
TEST_F(FileAccessTest, WhatAReadersLockKeepsOut) {
    struct Case {
        const char* lock;
        std::function<bool(int fd)> take;
        int error;
    };
    const Case cases[] = {
        {"flock, exclusive", [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }, 0},
        {"flock, shared", [](int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) == 0; }, 0},
        {"a read lock",
         [](int fd) {
             struct flock whole {};
             whole.l_type = F_RDLCK;
             return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
         },
         70},
    };
    for (const Case& c : cases) {
        const int reader = ::open(QFile::encodeName(pathOf("f")).constData(), O_RDONLY);
        ASSERT_GE(reader, 0);
        ASSERT_TRUE(c.take(reader));
        for (Mode mode : {Mode::Output, Mode::Append, Mode::Random, Mode::Binary}) {
            SCOPED_TRACE(::testing::Message() << c.lock << ", mode " << static_cast<int>(mode));
            EXPECT_EQ(errorOf([&] { rt::open(pathOf("f"), mode, 1, 5); }), c.error);
            rt::files().abandonAll();
        }
        ::close(reader);
        EXPECT_EQ(bytesOf("f"), QByteArray("old\r\n"));
    }
}

// A file removed or replaced between the open and the lock is not written: the file that then
// has the name is.
TEST_F(FileAccessTest, ANameReplacedBeforeTheLockIsOpenedAgain) {
    writeFile("new", "new\r\n");
    bool replaced = false;
    rt::sys::setFaultHook([&](rt::sys::Op op, const QString&) {
        if (op == rt::sys::Op::Lock && !replaced) {
            replaced = std::rename(QFile::encodeName(pathOf("new")).constData(),
                                   QFile::encodeName(pathOf("f")).constData()) == 0;
        }
        return 0;
    });
    rt::open(pathOf("f"), Mode::Random, 1, 5);
    rt::putRecord(1, 2, "added");
    rt::close(1);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(bytesOf("f"), QByteArray("new\r\nadded"));
}

// Output to a name that no file has yet: a program that makes the file meanwhile and writes it
// holds it, and the output's close is refused rather than take its place.
TEST_F(FileAccessTest, AFileMadeMeanwhileUnderTheNameOfOutputIsNotReplaced) {
    rt::open(pathOf("made"), Mode::Output, 1);
    rt::print(1, {"output"});
    rt::open(pathOf("made"), Mode::Random, 2, 4);
    rt::putRecord(2, 1, "kept");
    EXPECT_EQ(errorOf([] { rt::close(1); }), 70);
    rt::close(2);
    EXPECT_EQ(bytesOf("made"), QByteArray("kept"));
}

// Another program makes the file between this open's look and its create: the create, always
// exclusive, takes nothing of theirs for its own, so the failed event that gives back the files
// it made leaves theirs.
TEST_F(FileAccessTest, AFileMadeByAnotherJustBeforeTheCreateIsTheirs) {
    int opens = 0;
    rt::sys::setFaultHook([&](rt::sys::Op op, const QString&) {
        if (op == rt::sys::Op::Open && ++opens == 2) {
            writeFile("made", "theirs");
        }
        return 0;
    });
    rt::files().beginEvent();
    rt::open(pathOf("made"), Mode::Binary, 1);
    rt::sys::setFaultHook({});
    EXPECT_EQ(rt::getByte(1, 1), 't');
    rt::files().abandonAll();
    EXPECT_GT(opens, 2);
    EXPECT_EQ(bytesOf("made"), QByteArray("theirs"));
}

// Another writer that takes no lock appends meanwhile: nothing it wrote is overwritten.
TEST_F(FileAccessTest, AppendingWritesAtTheEndOfTheFileAsItIsThen) {
    rt::open(pathOf("f"), Mode::Append, 1);
    rt::print(1, {"ours"});
    rt::files().flushAll();
    {
        QFile other(pathOf("f"));
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("theirs\r\n");
    }
    rt::print(1, {"ours again"});
    rt::close(1);
    EXPECT_EQ(bytesOf("f"), QByteArray("old\r\nours\r\ntheirs\r\nours again\r\n"));
}

TEST_F(FileAccessTest, TheLockThroughTheSeam) {
    struct Case {
        int errnoValue;
        int error;
    };
    // Held by another; failing; a file system that keeps no locks, where the open goes on.
    for (const Case& c : {Case{EWOULDBLOCK, 70}, Case{EIO, 57}, Case{ENOLCK, 0}}) {
        SCOPED_TRACE(c.errnoValue);
        rt::testing::FailNth failing(rt::sys::Op::Lock, 1, c.errnoValue);
        EXPECT_EQ(errorOf([&] { rt::open(pathOf("f"), Mode::Binary, 1); }), c.error);
        EXPECT_EQ(rt::isOpen(1), c.error == 0);
        rt::files().abandonAll();
    }
}

// A pipe would be waited on for ever and a device read without end: neither is a data file, and
// neither takes a replace's place.
TEST_F(FileAccessTest, PipesAndDevicesAreRefused) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(pathOf("pipe")).constData(), 0644), 0);
    for (const QString& path : {pathOf("pipe"), QStringLiteral("/dev/null")}) {
        for (Mode mode : {Mode::Input, Mode::Output, Mode::Append, Mode::Random, Mode::Binary}) {
            SCOPED_TRACE(::testing::Message()
                         << path.toStdString() << " " << static_cast<int>(mode));
            EXPECT_EQ(errorOf([&] { rt::open(path, mode, 1); }), 75);
            EXPECT_FALSE(rt::isOpen(1));
        }
    }
    EXPECT_EQ(errorOf([&] { rt::copyReplacing(pathOf("pipe"), pathOf("g")); }), 75);
    EXPECT_EQ(errorOf([&] { rt::copyReplacing(pathOf("g"), pathOf("pipe")); }), 75);
    EXPECT_EQ(errorOf([&] { rt::moveReplacing(pathOf("g"), pathOf("pipe")); }), 75);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(pathOf("pipe")).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(bytesOf("g"), QByteArray("other\r\n"));
}

// Who may write a file decides how a copy holds it: one its user may only read is held with a
// read lock, which keeps every writer out while it is copied, as a writer's lock does.
using FileAccessPermissions = FileAccessTest;

TEST_F(FileAccessPermissions, ACopyOfAFileThatMayOnlyBeReadKeepsWritersOut) {
    const QByteArray source = QFile::encodeName(pathOf("f"));
    ASSERT_EQ(::chmod(source.constData(), 0444), 0);
    bool looked = false;
    rt::sys::setFaultHook([&](rt::sys::Op op, const QString& path) {
        if (op == rt::sys::Op::Write && path.endsWith("h")) {
            const int probe = ::open(source.constData(), O_RDONLY);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            EXPECT_EQ(::fcntl(probe, F_OFD_GETLK, &whole), 0);
            EXPECT_NE(whole.l_type, F_UNLCK) << "no lock kept writers out";
            ::close(probe);
            looked = true;
        }
        return 0;
    });
    const int error = errorOf([] { rt::copyReplacing("f", "h"); });
    rt::sys::setFaultHook({});
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(looked);
    EXPECT_EQ(bytesOf("h"), QByteArray("old\r\n"));
}

}  // namespace
