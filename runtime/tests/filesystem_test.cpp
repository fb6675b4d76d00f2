#include "rt/filesystem.h"
#include "rt/error.h"
#include "rt/test_support.h"

#include <QFile>

namespace {

class FileSystemTest : public rt::testing::ProgramFolderTest {};

TEST_F(FileSystemTest, LengthsNamesAndDeletion) {
    writeFile("f", "12345");
    EXPECT_EQ(rt::fileLength(pathOf("f")), 5);
    EXPECT_EQ(rt::existingName(pathOf("f")), QStringLiteral("f"));
    EXPECT_EQ(rt::existingName(pathOf("none")), QString());
    EXPECT_EQ(rt::existingName(folder_.path()), QString());
    rt::remove(pathOf("f"));
    EXPECT_FALSE(exists("f"));
    EXPECT_THROW(rt::remove(pathOf("f")), rt::RuntimeError);
    EXPECT_THROW(rt::fileLength(pathOf("f")), rt::RuntimeError);
}

TEST_F(FileSystemTest, CopyReplacesTheTargetWhole) {
    QByteArray big(3 * 1024 * 1024 + 5, 'b');
    writeFile("source", big);
    writeFile("target", "old");
    rt::copyReplacing(pathOf("source"), pathOf("target"));
    EXPECT_EQ(bytesOf("target"), big);
    EXPECT_EQ(bytesOf("source"), big);
    rt::copyReplacing(pathOf("source"), pathOf("new"));
    EXPECT_EQ(bytesOf("new"), big);
    EXPECT_EQ(fileNames(), (QStringList{"new", "source", "target"}));
}

// A file the system will not copy by itself (another file system, a length of 0 that is not its
// length) is copied through memory.
TEST_F(FileSystemTest, CopyFromAFileSystemOfAnotherKind) {
    QFile source(QStringLiteral("/proc/self/cmdline"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray expected = source.readAll();
    ASSERT_FALSE(expected.isEmpty());
    rt::copyReplacing(source.fileName(), pathOf("target"));
    EXPECT_EQ(bytesOf("target"), expected);
}

TEST_F(FileSystemTest, FailedCopyLeavesTheTargetAsItWas) {
    writeFile("source", QByteArray(2 * 1024 * 1024, 's'));
    for (rt::sys::Op op : {rt::sys::Op::Write, rt::sys::Op::Sync, rt::sys::Op::Rename}) {
        for (int k : {1, 2}) {
            SCOPED_TRACE(static_cast<int>(op) * 10 + k);
            writeFile("target", "old");
            rt::testing::FailNth failing(op, k, ENOSPC);
            try {
                rt::copyReplacing(pathOf("source"), pathOf("target"));
                EXPECT_GT(k, 1) << "the first one must fail";
            } catch (const rt::RuntimeError& error) {
                EXPECT_EQ(error.code(), rt::ErrorCode::DiskFull);
            }
            QByteArray after = bytesOf("target");
            EXPECT_TRUE(after == "old" || after == bytesOf("source"));
            EXPECT_EQ(fileNames(), (QStringList{"source", "target"}));
        }
    }
}

TEST_F(FileSystemTest, MoveReplacesInOneStep) {
    writeFile("copy", "new");
    writeFile("target", "old");
    rt::moveReplacing(pathOf("copy"), pathOf("target"));
    EXPECT_EQ(bytesOf("target"), QByteArray("new"));
    EXPECT_EQ(fileNames(), QStringList{"target"});
    EXPECT_THROW(rt::moveReplacing(pathOf("copy"), pathOf("target")), rt::RuntimeError);
}

}  // namespace
