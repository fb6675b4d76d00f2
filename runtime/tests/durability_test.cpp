// What the end of an event handler makes durable, and what it leaves alone: the data of each
// file written in place, and the folder of each name made, once the handler is done, and nothing
// for a handler that wrote nothing. And what a run cut short takes back of the files it made.
#include "rt/detail/statements/file_table.h"
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/form.h"
#include "rt/records.h"
#include "rt/sequential.h"
#include "rt/test_support.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>

namespace {

using rt::Mode;

class DurabilityTest : public rt::testing::ProgramFolderTest {
  protected:
    // What one handler doing `work` syncs, in order, after "done" at the work's end.
    std::vector<QString> syncsOf(const std::function<void()>& work) {
        std::vector<QString> seen;
        rt::sys::setFaultHook([&seen](rt::sys::Op op, const QString& path) {
            if (op == rt::sys::Op::Sync) {
                seen.push_back("sync " + QFileInfo(path).fileName());
            } else if (op == rt::sys::Op::SyncFolder) {
                seen.push_back("folder sync");
            }
            return 0;
        });
        rt::runHandler([&] {
            work();
            seen.emplace_back("done");
        });
        rt::sys::setFaultHook({});
        rt::files().abandonAll();
        return seen;
    }
};

TEST_F(DurabilityTest, AHandlerSyncsWhatItWroteInPlaceOnceItIsDone) {
    struct Case {
        const char* name;
        std::function<void()> work;
        std::vector<QString> syncs;
    };
    const std::vector<Case> cases{
        {"reads a record",
         [] {
             rt::open("records", Mode::Random, 1, 4);
             (void)rt::getRecord(1, 1);
         },
         {"done"}},
        {"stores a record",
         [] {
             rt::open("records", Mode::Random, 1, 4);
             rt::putRecord(1, 2, "abcd");
         },
         {"done", "sync records"}},
        {"stores into two files and closes one",
         [] {
             rt::open("records", Mode::Random, 1, 4);
             rt::open("bytes", Mode::Binary, 2);
             rt::putRecord(1, 1, "abcd");
             rt::putByte(2, 1, 'x');
             rt::close(2);
         },
         {"done", "sync records", "sync bytes"}},
        {"appends and closes",
         [] {
             rt::open("lines", Mode::Append, 1);
             rt::print(1, {"line"});
             rt::close(1);
         },
         {"done", "sync lines"}},
        {"makes a file and writes nothing",
         [] { rt::open("new", Mode::Random, 1, 4); },
         {"done", "folder sync"}},
        {"makes a scratch file, writes it and removes it",
         [] {
             rt::open("scratch", Mode::Binary, 1);
             rt::putByte(1, 1, 'x');
             rt::close(1);
             rt::remove("scratch");
         },
         {"done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("records", "0123");
        writeFile("bytes", "b");
        writeFile("lines", "");
        QFile::remove(pathOf("new"));
        EXPECT_EQ(syncsOf(c.work), c.syncs);
        EXPECT_TRUE(dialogs_.reports().empty());
    }
}

// A name made that its folder cannot make durable is no success: the handler ends with the
// report, naming the file. A folder that keeps nothing to sync (EINVAL) has nothing to fail.
TEST_F(DurabilityTest, AFolderSyncThatFailsAtTheHandlersEndIsReported) {
    for (const auto& [errnoValue, report] :
         {std::pair{EIO, QStringLiteral("Ошибка 57: Ошибка ввода-вывода: new")},
          std::pair{EINVAL, QString()}}) {
        SCOPED_TRACE(errnoValue);
        QFile::remove(pathOf("new"));
        const std::vector<QString> before = dialogs_.reports();
        {
            rt::testing::FailNth failing(rt::sys::Op::SyncFolder, 1, errnoValue);
            rt::testing::CapturedStderr quiet;
            rt::runHandler([] { rt::open("new", Mode::Random, 1, 4); });
        }
        rt::files().abandonAll();
        std::vector<QString> expected = before;
        if (!report.isEmpty()) {
            expected.push_back(report);
        }
        EXPECT_EQ(dialogs_.reports(), expected);
    }
}

// An event may run inside another's (a close asked for while a click's message box waits): the
// inner one's end leaves the outer one's files to it, to take back if it fails.
TEST_F(DurabilityTest, AnInnerEventsEndLeavesTheOuterEventsFilesToIt) {
    rt::files().beginEvent();
    rt::open("made", Mode::Random, 1, 4);
    rt::runHandler([] {});
    rt::files().abandonAll();
    EXPECT_FALSE(exists("made"));
}

// A closed file's writes wait for the end of the handler, without its lock, which another may
// take meanwhile: the record book's deletion moves the copy it just closed.
TEST_F(DurabilityTest, AFileClosedInAHandlerIsFreeForOthersAtOnce) {
    writeFile("records", "old!");
    rt::runHandler([] {
        rt::open("copy", Mode::Random, 1, 4);
        rt::putRecord(1, 1, "new!");
        rt::close(1);
        rt::moveReplacing("copy", "records");
    });
    EXPECT_TRUE(dialogs_.reports().empty());
    EXPECT_EQ(bytesOf("records"), "new!");
}

// Outside an event (a fuzzer's loop, a benchmark) nothing waits for an event's end that never
// comes: a file made, written and closed again and again leaves no descriptor open behind it.
TEST_F(DurabilityTest, OutsideAnEventNothingIsKeptForItsEnd) {
    auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto before = openDescriptors();
    for (int run = 0; run < 50; ++run) {
        rt::open("made", Mode::Random, 1, 4);
        rt::putRecord(1, 1, "abcd");
        rt::close(1);
        rt::remove("made");
    }
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_TRUE(dialogs_.reports().empty());
}

// Who may read a folder decides how its names are made durable: one that its user may write but
// not read cannot be opened to be synced (root reads every folder). The click that makes a name
// there, replaces a file there or rewrites one in place ends without a report all the same, and
// the folder's names are on disk once it returns.
using DurabilityPermissions = DurabilityTest;

TEST_F(DurabilityPermissions, AFolderThatCannotBeReadIsMadeDurableToo) {
    struct Case {
        const char* name;
        std::function<void()> work;
        const char* file;
        QByteArray after;
        // What the file system refuses, as for another user's file, which is rewritten in place.
        std::optional<rt::sys::Op> refused = {};
    };
    const std::vector<Case> cases{
        {"makes a file",
         [] {
             rt::open("locked/new", Mode::Random, 1, 4);
             rt::putRecord(1, 1, "abcd");
         },
         "locked/new", "abcd"},
        {"replaces a file",
         [] {
             rt::open("locked/old", Mode::Output, 1);
             rt::print(1, {"new"});
             rt::close(1);
         },
         "locked/old", "new\r\n"},
        {"moves a file over another", [] { rt::moveReplacing("locked/moved", "locked/old"); },
         "locked/old", "moved"},
        {"rewrites a file in place",
         [] {
             rt::open("locked/old", Mode::Output, 1);
             rt::print(1, {"new"});
             rt::close(1);
         },
         "locked/old", "new\r\n", rt::sys::Op::Chmod},
    };
    const QByteArray locked = QFile::encodeName(pathOf("locked"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder_.path()).mkpath("locked"));
        ASSERT_EQ(::chmod(locked.constData(), 0700), 0);
        QFile::remove(pathOf("locked/new"));
        writeFile("locked/old", "old\r\n");
        writeFile("locked/moved", "moved");
        ASSERT_EQ(::chmod(QFile::encodeName(pathOf("locked/old")).constData(), 0604), 0);
        ASSERT_EQ(::chmod(locked.constData(), 0300), 0);
        struct stat folder {};
        ASSERT_EQ(::stat(locked.constData(), &folder), 0);
        int folderSyncs = 0;
        rt::sys::setObserver([&](const rt::sys::Change& change) {
            folderSyncs += change.kind == rt::sys::Change::Kind::SyncFolder &&
                           change.folder == rt::sys::FileId{folder.st_dev, folder.st_ino};
        });
        const std::optional<rt::sys::Op> refused = c.refused;
        rt::sys::setFaultHook(
            [refused](rt::sys::Op op, const QString&) { return op == refused ? EPERM : 0; });
        const std::vector<QString> reportsBefore = dialogs_.reports();
        rt::runHandler(c.work);
        rt::sys::setFaultHook({});
        rt::sys::setObserver({});
        rt::files().abandonAll();
        EXPECT_EQ(dialogs_.reports(), reportsBefore);
        EXPECT_GT(folderSyncs, 0);
        ASSERT_EQ(::chmod(locked.constData(), 0700), 0);
        EXPECT_EQ(bytesOf(c.file), c.after);
    }
}

// A run cut short by a signal before its window shows takes away the files it made and left
// empty, and an event that fails the files it made, whatever they hold; nothing else: never a file
// that was there, or one another put in the place of the one it made, nor where a link there
// points.
TEST_F(DurabilityTest, WhatACutShortRunOrAFailedEventTakesBack) {
    struct Case {
        const char* name;
        bool there;
        std::function<void()> after;
        bool stays;
        bool staysAFailure;
    };
    const QString name = "made";
    const std::vector<Case> cases{
        {"made and left empty", false, [] {}, false, false},
        {"made and written", false, [] { rt::putRecord(1, 1, "abcd"); }, true, false},
        {"there before, empty", true, [] {}, true, true},
        {"made, then another empty file in its place", false,
         [this, name] {
             QFile::remove(pathOf(name));
             writeFile(name, "");
         },
         true, true},
        {"made, then a link in its place to an empty file", false,
         [this, name] {
             QFile::remove(pathOf(name));
             writeFile("target", "");
             ASSERT_EQ(::symlink("target", QFile::encodeName(pathOf(name)).constData()), 0);
         },
         true, true},
    };
    for (bool failing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (failing ? ", the event failing" : ""));
            QFile::remove(pathOf(name));
            QFile::remove(pathOf("target"));
            if (c.there) {
                writeFile(name, "");
            }
            rt::files().beginEvent();
            rt::open(name, Mode::Random, 1, 4);
            c.after();
            rt::files().flushAll();
            if (!failing) {
                rt::files().created().removeEmpty();
                rt::files().endEvent();
            }
            rt::files().abandonAll();
            struct stat info {};
            EXPECT_EQ(::lstat(QFile::encodeName(pathOf(name)).constData(), &info) == 0,
                      failing ? c.staysAFailure : c.stays);
            if (QFile::exists(pathOf("target"))) {
                EXPECT_EQ(bytesOf("target"), "");
            }
        }
    }
}

}  // namespace
