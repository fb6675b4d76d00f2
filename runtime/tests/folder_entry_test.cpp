// How a path is walked: the user's own symbolic links (and root's) are followed wherever they
// stand, another user's are refused with error 70 and nothing is made or changed; a removal takes
// a link itself, never what it points to.
#include "rt/detail/statements/file_table.h"
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/records.h"
#include "rt/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

using rt::Mode;
using rt::testing::errorOf;

class FolderEntryTest : public rt::testing::ProgramFolderTest {
  protected:
    void SetUp() override { ASSERT_TRUE(QDir(folder_.path()).mkpath("real/inner")); }

    // A link `name` to `target`, of `owner` (another user's only as root).
    void link(const QString& name, const QString& target, uid_t owner = ::geteuid()) {
        const QByteArray path = QFile::encodeName(pathOf(name));
        ::unlink(path.constData());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), path.constData()), 0);
        if (owner != ::geteuid()) {
            ASSERT_EQ(::lchown(path.constData(), owner, owner), 0);
        }
    }
};

// Binary access creates what it opens where it is missing: where a walk may lead shows at once.
void writeBinary(const QString& path) {
    rt::open(path, Mode::Binary, 1);
    rt::putByte(1, 1, 'x');
    rt::close(1);
}

TEST_F(FolderEntryTest, TheUsersOwnLinksAreFollowedWhereverTheyStand) {
    struct Case {
        const char* name;
        QString path;
        QString lands;
    };
    link("toFolder", "real");
    link("toFolderByFullPath", pathOf("real/inner"));
    link("real/inner/up", "../..");
    link("chain", "toFolder/file");
    link("dangling", "real/made");
    const Case cases[] = {
        {"a folder on the way", pathOf("toFolder/inner/file"), "real/inner/file"},
        {"a full path to a folder", pathOf("toFolderByFullPath/file"), "real/inner/file"},
        {"a link to a parent", pathOf("real/inner/up/real/file"), "real/file"},
        {"a chain", pathOf("chain"), "real/file"},
        {"a dangling link", pathOf("dangling"), "real/made"},
        {"a path through \".\" and \"..\"", pathOf("real/./inner/../file"), "real/file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pathOf(c.lands));
        writeBinary(c.path);
        EXPECT_EQ(bytesOf(c.lands), QByteArray("x"));
    }
    EXPECT_TRUE(QFileInfo(pathOf("dangling")).isSymLink());
}

TEST_F(FolderEntryTest, AnotherUsersLinkIsRefusedAndNothingIsMade) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to make a link of another user";
    }
    link("theirs", "real", 65534);
    link("theirsToFile", "real/file", 65534);
    link("mineToTheirs", "theirsToFile");
    writeFile("source", "s");
    // A removal of the user's own link to theirs takes the user's link.
    struct Case {
        QString path;
        int removal;
    };
    for (const Case& c : {Case{pathOf("theirs/file"), 70}, Case{pathOf("theirsToFile"), 70},
                          Case{pathOf("mineToTheirs"), 0}}) {
        const QString& path = c.path;
        SCOPED_TRACE(path.toStdString());
        for (Mode mode : {Mode::Input, Mode::Output, Mode::Append, Mode::Random, Mode::Binary}) {
            EXPECT_EQ(errorOf([&] { rt::open(path, mode, 1, 5); }), 70);
            rt::files().abandonAll();
        }
        EXPECT_EQ(errorOf([&] { (void)rt::existingName(path); }), 70);
        EXPECT_EQ(errorOf([&] { (void)rt::fileLength(path); }), 70);
        EXPECT_EQ(errorOf([&] { rt::copyReplacing(pathOf("source"), path); }), 70);
        EXPECT_EQ(errorOf([&] { rt::copyReplacing(path, pathOf("source")); }), 70);
        EXPECT_EQ(errorOf([&] { rt::remove(path); }), c.removal);
        EXPECT_TRUE(QDir(pathOf("real")).entryList(QDir::Files).isEmpty());
    }
    EXPECT_TRUE(QFileInfo(pathOf("theirsToFile")).isSymLink());
}

// Another user turns the name into a link between the walk and the open, as a race would: the
// open takes nothing through it, and the walk that follows refuses it.
TEST_F(FolderEntryTest, ALinkPutInTheNamesPlaceAfterTheWalk) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to make a link of another user";
    }
    struct Case {
        const char* name;
        bool existed;
        std::function<void()> use;
    };
    const Case cases[] = {
        {"writing over a file", true, [] { writeBinary("f"); }},
        {"writing where none was", false, [] { writeBinary("f"); }},
        {"reading", true,
         [] {
             rt::open("f", Mode::Input, 1);
             rt::close(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool existed = c.existed;
        writeFile("real/target", "theirs");
        QFile::remove(pathOf("f"));
        if (existed) {
            writeFile("f", "mine");
        }
        const QByteArray name = QFile::encodeName(pathOf("f"));
        const QByteArray target = QFile::encodeName(pathOf("real/target"));
        bool swapped = false;
        rt::sys::setFaultHook([&](rt::sys::Op op, const QString&) {
            if (op == rt::sys::Op::Open && !swapped) {
                swapped = true;
                ::unlink(name.constData());
                if (::symlink(target.constData(), name.constData()) != 0 ||
                    ::lchown(name.constData(), 65534, 65534) != 0) {
                    ADD_FAILURE() << "cannot plant the link";
                }
            }
            return 0;
        });
        EXPECT_EQ(errorOf(c.use), 70);
        rt::sys::setFaultHook({});
        rt::files().abandonAll();
        EXPECT_TRUE(swapped);
        EXPECT_EQ(bytesOf("real/target"), QByteArray("theirs"));
    }
}

// A removal takes a link itself, dangling or not; a link on the way to a file leads there, and
// stays.
TEST_F(FolderEntryTest, ARemovalTakesTheLinkItself) {
    writeFile("real/file", "kept");
    link("mine", "real/file");
    link("dangling", "real/none");
    link("toFolder", "real");
    writeFile("real/inner/removed", "");
    rt::remove(pathOf("mine"));
    rt::remove(pathOf("dangling"));
    rt::remove(pathOf("toFolder/inner/removed"));
    EXPECT_FALSE(QFileInfo(pathOf("mine")).isSymLink());
    EXPECT_FALSE(QFileInfo(pathOf("dangling")).isSymLink());
    EXPECT_TRUE(QFileInfo(pathOf("toFolder")).isSymLink());
    EXPECT_EQ(bytesOf("real/file"), QByteArray("kept"));
    EXPECT_FALSE(exists("real/inner/removed"));
}

TEST_F(FolderEntryTest, PathsThatLeadNowhere) {
    struct Case {
        const char* name;
        QString path;
        int error;
    };
    link("loop", "loop");
    writeFile("plain", "a file");
    const Case cases[] = {
        {"a missing folder", pathOf("missing/file"), 76},
        {"a file for a folder", pathOf("plain/file"), 76},
        {"a link to itself", pathOf("loop"), 75},
        {"a folder", pathOf("real"), 75},
        {"a folder's \".\"", pathOf("real/."), 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { rt::open(c.path, Mode::Binary, 1); }), c.error);
        rt::files().abandonAll();
    }
    EXPECT_EQ(rt::existingName(pathOf("missing/file")), QString());
}

}  // namespace
