#include "rt/filesystem.h"
#include "rt/detail/statements/file_table.h"
#include "rt/error.h"
#include "rt/files.h"
#include "rt/sequential.h"
#include "rt/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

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
    EXPECT_THROW((void)rt::fileLength(pathOf("f")), rt::RuntimeError);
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
    writeFile("source", QByteArray(qsizetype{2} * 1024 * 1024, 's'));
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

// A replace killed between naming its new file and the rename leaves that file beside the target.
// The next replace of the target removes it, whichever way it replaces, but never one that a
// running program still holds.
TEST_F(FileSystemTest, AReplaceRemovesTheCopiesThatAKilledOneLeft) {
    struct Way {
        const char* name;
        std::function<void()> replace;
    };
    const Way ways[] = {
        {"output",
         [] {
             rt::open("target", rt::Mode::Output, 1);
             rt::print(1, {"new"});
             rt::close(1);
         }},
        {"copy", [this] { rt::copyReplacing(pathOf("source"), pathOf("target")); }},
        {"move", [this] { rt::moveReplacing(pathOf("source"), pathOf("target")); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        writeFile("source", "new\r\n");
        writeFile("target", "old");
        writeFile("target.~replacing-left", "a killed copy");
        writeFile("target.~replacing-live", "a copy in the making");
        writeFile("other.~replacing-left", "another file's");
        writeFile("target.~old", "a person's own");
        const int live =
            ::open(QFile::encodeName(pathOf("target.~replacing-live")).constData(), O_RDWR);
        ASSERT_GE(live, 0);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        ASSERT_EQ(::fcntl(live, F_OFD_SETLK, &whole), 0);
        way.replace();
        ::close(live);
        EXPECT_EQ(bytesOf("target"), QByteArray("new\r\n"));
        QStringList left = fileNames();
        left.removeAll("source");
        EXPECT_EQ(left, (QStringList{"other.~replacing-left", "target", "target.~old",
                                     "target.~replacing-live"}));
        QFile::remove(pathOf("target.~replacing-live"));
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

// Another file put under the moved name while the move syncs it, as anyone who may write the
// folder could: the move takes only the file it holds, and ends with error 53.
TEST_F(FileSystemTest, AMoveTakesOnlyTheFileItHolds) {
    writeFile("copy", "new");
    writeFile("target", "old");
    writeFile("planted", "planted");
    rt::sys::setFaultHook([this](rt::sys::Op op, const QString&) {
        if (op == rt::sys::Op::Sync) {
            QFile::remove(pathOf("copy"));
            QFile::rename(pathOf("planted"), pathOf("copy"));
        }
        return 0;
    });
    const int error =
        rt::testing::errorOf([this] { rt::moveReplacing(pathOf("copy"), pathOf("target")); });
    rt::sys::setFaultHook({});
    EXPECT_EQ(error, 53);
    EXPECT_EQ(bytesOf("target"), QByteArray("old"));
    EXPECT_EQ(bytesOf("copy"), QByteArray("planted"));
}

struct Replace {
    const char* name;
    std::function<void()> run;
};

// The three ways a file is replaced, each writing "new\r\n" over "data".
const std::vector<Replace>& replaces() {
    static const std::vector<Replace> all = {
        {"output",
         [] {
             rt::open("data", rt::Mode::Output, 1);
             rt::print(1, {"new"});
             rt::close(1);
         }},
        {"copy", [] { rt::copyReplacing("new", "data"); }},
        {"move", [] { rt::moveReplacing("new", "data"); }},
    };
    return all;
}

// An ACL in the system's own form that gives `user` reading and writing besides the owner.
QByteArray aclGranting(uid_t user) {
    QByteArray acl;
    auto put = [&acl](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            acl += static_cast<char>(value >> (8 * i) & 0xff);
        }
    };
    put(2, 4);
    const quint32 none = ~0u;
    for (const auto& [tag, permissions, id] :
         {std::tuple{0x01, 6, none}, std::tuple{0x02, 6, user}, std::tuple{0x04, 4, none},
          std::tuple{0x10, 6, none}, std::tuple{0x20, 0, none}}) {
        put(static_cast<quint32>(tag), 2);
        put(static_cast<quint32>(permissions), 2);
        put(id, 4);
    }
    return acl;
}

QByteArray attributeOf(const QByteArray& path, const char* name) {
    QByteArray value(256, Qt::Uninitialized);
    const ssize_t length =
        ::getxattr(path.constData(), name, value.data(), static_cast<size_t>(value.size()));
    return length < 0 ? QByteArray() : value.left(length);
}

// A group of this user's other than its own, or none.
std::optional<gid_t> anotherGroupOfMine() {
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<size_t>(
        std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    for (gid_t group : groups) {
        if (group != ::getegid()) {
            return group;
        }
    }
    return std::nullopt;
}

using ReplacePermissions = FileSystemTest;

// A replace writes the file a link points to and keeps the link, and the new file keeps the old
// one's mode, set-id and sticky bits included, its owner and group, its ACL and its extended
// attributes: as root any owner, as anyone else a group of theirs other than their own.
TEST_F(ReplacePermissions, KeepLinksModesOwnersAndAttributes) {
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 65534 : ::geteuid();
    const std::optional<gid_t> group = root ? rt::testing::kUsersGroup : anotherGroupOfMine();
    for (const Replace& replace : replaces()) {
        SCOPED_TRACE(replace.name);
        writeFile("new", "new\r\n");
        writeFile("old", "old\r\n");
        QFile::remove(pathOf("data"));
        ASSERT_TRUE(QFile::link("old", pathOf("data")));
        QByteArray old = QFile::encodeName(pathOf("old"));
        if (group) {
            ASSERT_EQ(::chown(old.constData(), owner, *group), 0);
        }
        ASSERT_EQ(::chmod(old.constData(), 07640), 0);
        ASSERT_EQ(::setxattr(old.constData(), "user.note", "kept", 4, 0), 0);
        const QByteArray acl = aclGranting(12345);
        const bool withAcl = ::setxattr(old.constData(), "system.posix_acl_access", acl.constData(),
                                        static_cast<size_t>(acl.size()), 0) == 0;
        struct stat before {};
        ASSERT_EQ(::stat(old.constData(), &before), 0);
        ASSERT_EQ(before.st_mode & 07000, 07000u);

        replace.run();
        EXPECT_TRUE(QFileInfo(pathOf("data")).isSymLink());
        EXPECT_EQ(bytesOf("old"), QByteArray("new\r\n"));
        struct stat info {};
        ASSERT_EQ(::stat(old.constData(), &info), 0);
        EXPECT_NE(info.st_ino, before.st_ino) << "not replaced";
        EXPECT_EQ(info.st_mode, before.st_mode);
        EXPECT_EQ(info.st_uid, before.st_uid);
        EXPECT_EQ(info.st_gid, before.st_gid);
        EXPECT_EQ(attributeOf(old, "user.note"), QByteArray("kept"));
        if (withAcl) {
            EXPECT_EQ(attributeOf(old, "system.posix_acl_access"), acl);
        }
    }
}

// An owner that this process may not give is no failure; a failing change of owner is one.
TEST_F(FileSystemTest, AnOwnerThatCannotBeKeptIsNoFailure) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to make a file of another owner";
    }
    for (const Replace& replace : replaces()) {
        for (int errnoValue : {EPERM, EIO}) {
            SCOPED_TRACE(::testing::Message() << replace.name << " " << errnoValue);
            writeFile("new", "new\r\n");
            writeFile("data", "old\r\n");
            ASSERT_EQ(::chown(QFile::encodeName(pathOf("data")).constData(), 65534, 65534), 0);
            rt::sys::setFaultHook([errnoValue](rt::sys::Op op, const QString&) {
                return op == rt::sys::Op::Chown ? errnoValue : 0;
            });
            int error = rt::testing::errorOf(replace.run);
            rt::sys::setFaultHook({});
            rt::files().abandonAll();
            EXPECT_EQ(error, errnoValue == EPERM ? 0 : 57);
            EXPECT_EQ(bytesOf("data"), QByteArray(errnoValue == EPERM ? "new\r\n" : "old\r\n"));
        }
    }
}

// A folder's default ACL gives each new file an ACL of its own: a replace of a file that had none
// takes it away again, so that the file's mode alone says who may read it.
TEST_F(FileSystemTest, AReplaceGivesNoAclTheOldFileLacked) {
    ASSERT_TRUE(QDir(folder_.path()).mkdir("shared"));
    const QByteArray shared = QFile::encodeName(pathOf("shared"));
    const QByteArray acl = aclGranting(12345);
    if (::setxattr(shared.constData(), "system.posix_acl_default", acl.constData(),
                   static_cast<size_t>(acl.size()), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no ACLs";
    }
    for (const Replace& replace : replaces()) {
        SCOPED_TRACE(replace.name);
        writeFile("new", "new\r\n");
        QFile::remove(pathOf("data"));
        ASSERT_TRUE(QFile::link("shared/old", pathOf("data")));
        writeFile("shared/old", "old\r\n");
        const QByteArray old = QFile::encodeName(pathOf("shared/old"));
        ::removexattr(old.constData(), "system.posix_acl_access");
        ASSERT_EQ(::chmod(old.constData(), 0600), 0);
        ASSERT_EQ(attributeOf(old, "system.posix_acl_access"), QByteArray());

        replace.run();
        EXPECT_EQ(bytesOf("shared/old"), QByteArray("new\r\n"));
        EXPECT_EQ(attributeOf(old, "system.posix_acl_access"), QByteArray());
        EXPECT_EQ(QFileInfo(pathOf("shared/old")).permissions(),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
}

}  // namespace
