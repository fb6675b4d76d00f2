#include "rt/files.h"
#include "rt/detail/statements/file_table.h"
#include "rt/error.h"
#include "rt/filesystem.h"
#include "rt/fixed_string.h"
#include "rt/records.h"
#include "rt/sequential.h"
#include "rt/test_support.h"

#include <QFile>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <ios>
#include <optional>

namespace {

using rt::ErrorCode;
using rt::Mode;

using rt::testing::errorOf;

class FilesTest : public rt::testing::ProgramFolderTest {};

int number(ErrorCode code) {
    return static_cast<int>(code);
}

TEST_F(FilesTest, FreeNumberIsTheLowestNotInUse) {
    EXPECT_EQ(rt::freeFile(), 1);
    rt::open(pathOf("a"), Mode::Output, 1);
    rt::open(pathOf("b"), Mode::Output, 2);
    rt::open(pathOf("c"), Mode::Output, 3);
    EXPECT_EQ(rt::freeFile(), 4);
    rt::close(2);
    EXPECT_EQ(rt::freeFile(), 2);
    rt::closeAll();
    EXPECT_EQ(rt::freeFile(), 1);
}

// Numbers up to 255 are handed out; the ones above are the program's to choose.
TEST_F(FilesTest, FreeNumbersEndAt255) {
    writeFile("in", "x\r\n");
    for (qint16 number = 1; number <= 254; ++number) {
        rt::open(pathOf("in"), Mode::Input, number);
    }
    rt::open(pathOf("in"), Mode::Input, 300);
    EXPECT_EQ(rt::freeFile(), 255);
    rt::open(pathOf("in"), Mode::Input, 255);
    EXPECT_EQ(errorOf([] { (void)rt::freeFile(); }), number(ErrorCode::TooManyFiles));
    rt::close(17);
    EXPECT_EQ(rt::freeFile(), 17);
}

TEST_F(FilesTest, NumbersAreCheckedOnEveryUse) {
    rt::open(pathOf("a"), Mode::Output, 1);
    EXPECT_EQ(errorOf([&] { rt::open(pathOf("b"), Mode::Output, 1); }),
              number(ErrorCode::FileAlreadyOpen));
    EXPECT_EQ(errorOf([&] { rt::open(pathOf("b"), Mode::Output, 0); }),
              number(ErrorCode::BadFileNumber));
    EXPECT_EQ(errorOf([&] { rt::open(pathOf("b"), Mode::Output, 512); }),
              number(ErrorCode::BadFileNumber));
    EXPECT_EQ(errorOf([&] { rt::open(pathOf("b"), Mode::Output, 511); }), 0);
    try {
        rt::close(7);
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Ошибка 52: Неверное имя или номер файла: #7"));
    }
    EXPECT_EQ(errorOf([] { rt::lineInput(7); }), number(ErrorCode::BadFileNumber));
}

TEST_F(FilesTest, RecordLengthsGoFrom1To32767) {
    for (qint64 length : {qint64{0}, qint64{1}, qint64{32767}, qint64{32768}, qint64{-1}}) {
        SCOPED_TRACE(length);
        const bool fits = length >= 1 && length <= 32767;
        EXPECT_EQ(errorOf([&] { rt::open(pathOf("r"), Mode::Random, 1, length); }),
                  fits ? 0 : number(ErrorCode::BadRecordLength));
        EXPECT_EQ(rt::isOpen(1), fits);
        rt::files().abandonAll();
    }
}

// A record that is its own bytes: it takes the way that copies it straight from the buffer.
struct Code {
    static constexpr qint64 kRecordLength = 3;
    static constexpr bool kIsItsBytes = true;
    rt::FixedString<3> code;
    static Code fromBytes(QByteArrayView bytes) { return {rt::FixedString<3>::fromBytes(bytes)}; }
};

TEST_F(FilesTest, EachModeAllowsOnlyItsOwnOperations) {
    writeFile("data", "x\r\n");
    struct Case {
        Mode mode;
        std::function<void()> operation;
    };
    const Case wrongUses[] = {
        {Mode::Input, [] { rt::print(1, {"a"}); }},
        {Mode::Input, [] { (void)rt::getRecord(1, 1); }},
        {Mode::Output, [] { rt::lineInput(1); }},
        {Mode::Append, [] { rt::inputItems(1, 1); }},
        {Mode::Random, [] { rt::write(1, {"a"}); }},
        {Mode::Random, [] { (void)rt::getByte(1, 1); }},
        {Mode::Binary, [] { rt::putRecord(1, 1, "a"); }},
        {Mode::Binary, [] { rt::lineInput(1); }},
        {Mode::Binary,
         [] {
             Code record;
             rt::get(1, 1, record);
         }},
        {Mode::Input,
         [] {
             Code record;
             rt::get(1, 1, record);
         }},
        {Mode::Binary, [] { rt::put(1, 1, Code{}); }},
    };
    for (const Case& c : wrongUses) {
        // Of the record's length, which the buffer's way takes only in random mode.
        rt::open(pathOf("data"), c.mode, 1, Code::kRecordLength);
        EXPECT_EQ(errorOf(c.operation), number(ErrorCode::BadFileMode)) << static_cast<int>(c.mode);
        rt::close(1);
    }
}

// Byte statements reach a binary file's buffer directly; once the file is closed, or its number
// holds a file of another mode, they must meet the checks again and touch nothing.
TEST_F(FilesTest, ByteStatementsFollowTheFileOpenUnderTheirNumber) {
    writeFile("data", "abc");
    rt::open(pathOf("data"), Mode::Binary, 3);
    EXPECT_EQ(rt::getByte(3, 2), 'b');
    rt::putByte(3, 4, 'd');
    rt::close(3);
    EXPECT_EQ(errorOf([] { (void)rt::getByte(3, 2); }), number(ErrorCode::BadFileNumber));
    EXPECT_EQ(errorOf([] { rt::putByte(3, 5, 'e'); }), number(ErrorCode::BadFileNumber));
    rt::open(pathOf("data"), Mode::Random, 3, 2);
    EXPECT_EQ(rt::getRecord(3, 1), QByteArray("ab"));
    EXPECT_EQ(errorOf([] { (void)rt::getByte(3, 1); }), number(ErrorCode::BadFileMode));
    EXPECT_EQ(errorOf([] { rt::putByte(3, 1, 'x'); }), number(ErrorCode::BadFileMode));
    rt::close(3);
    rt::open(pathOf("data"), Mode::Binary, 3);
    EXPECT_EQ(rt::getByte(3, 1), 'a');
    rt::files().abandonAll();
    EXPECT_EQ(errorOf([] { (void)rt::getByte(3, 1); }), number(ErrorCode::BadFileNumber));
    for (qint16 outside : {qint16{-1}, qint16{0}, qint16{512}}) {
        EXPECT_EQ(errorOf([outside] { (void)rt::getByte(outside, 1); }),
                  number(ErrorCode::BadFileNumber));
        EXPECT_EQ(errorOf([outside] { rt::putByte(outside, 1, 'x'); }),
                  number(ErrorCode::BadFileNumber));
    }
    EXPECT_EQ(bytesOf("data"), QByteArray("abcd"));
}

TEST_F(FilesTest, OpeningCreatesEmptiesOrKeepsAsEachModeSays) {
    struct Case {
        Mode mode;
        bool existsBefore;
        int error;
        QByteArray after;  // the file once opened and closed again
    };
    const QByteArray old = "old\r\n";
    const Case cases[] = {
        {Mode::Input, false, number(ErrorCode::FileNotFound), {}},
        {Mode::Input, true, 0, old},
        {Mode::Output, false, 0, ""},
        {Mode::Output, true, 0, ""},
        {Mode::Append, false, 0, ""},
        {Mode::Append, true, 0, old},
        {Mode::Random, false, 0, ""},
        {Mode::Random, true, 0, old},
        {Mode::Binary, false, 0, ""},
        {Mode::Binary, true, 0, old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.existsBefore);
        QFile::remove(pathOf("f"));
        if (c.existsBefore) {
            writeFile("f", old);
        }
        int error = errorOf([&] {
            rt::open(pathOf("f"), c.mode, 1);
            rt::close(1);
        });
        EXPECT_EQ(error, c.error);
        if (c.error == 0) {
            EXPECT_EQ(bytesOf("f"), c.after);
        } else {
            EXPECT_FALSE(exists("f"));
        }
        EXPECT_EQ(rt::freeFile(), 1);
    }
}

TEST_F(FilesTest, AppendWritesAfterTheEnd) {
    writeFile("f", "\"a\"\r\n");
    rt::open(pathOf("f"), Mode::Append, 1);
    rt::write(1, {"b"});
    rt::close(1);
    EXPECT_EQ(bytesOf("f"), QByteArray("\"a\"\r\n\"b\"\r\n"));
}

// A file made anew has the mode that the umask leaves of 0666, however it is made: on a disk that
// makes no file without a name, the output's new file has a name of its own until it is whole,
// and only its maker may read it until then. The umask stays as it was.
TEST_F(FilesTest, NewFilesHaveTheModeTheUmaskLeaves) {
    struct Way {
        const char* name;
        Mode mode;
        bool withoutUnnamedFiles = false;
    };
    const Way ways[] = {
        {"output", Mode::Output}, {"output on a disk without unnamed files", Mode::Output, true},
        {"append", Mode::Append}, {"random", Mode::Random},
        {"binary", Mode::Binary},
    };
    const mode_t before = ::umask(0);
    for (mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(::testing::Message() << way.name << ", umask 0" << std::oct << mask);
            QFile::remove(pathOf("f"));
            int opens = 0;
            QStringList named;
            rt::sys::setFaultHook([&](rt::sys::Op op, const QString&) {
                if (op == rt::sys::Op::Write) {
                    for (const QString& name : fileNames()) {
                        struct stat info {};
                        if (name.startsWith("f.") &&
                            ::stat(QFile::encodeName(pathOf(name)).constData(), &info) == 0) {
                            named.append(name);
                            EXPECT_EQ(info.st_mode & 077, 0U) << name.toStdString();
                        }
                    }
                }
                // The open of the output's new file comes after the look for the old one.
                return op == rt::sys::Op::Open && ++opens == 2 && way.withoutUnnamedFiles
                           ? EOPNOTSUPP
                           : 0;
            });
            ::umask(mask);
            rt::open(pathOf("f"), way.mode, 1, 4);
            if (way.mode == Mode::Output) {
                rt::print(1, {"x"});
            }
            rt::close(1);
            const mode_t after = ::umask(0);
            rt::sys::setFaultHook({});
            EXPECT_EQ(after, mask);
            EXPECT_EQ(named.isEmpty(), !way.withoutUnnamedFiles);
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(pathOf("f")).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
        }
    }
    ::umask(before);
}

TEST_F(FilesTest, OutputReplacesTheOldFileOnlyWhenClosed) {
    writeFile("f", "old\r\n");
    rt::open(pathOf("f"), Mode::Output, 1);
    rt::print(1, {"new"});
    rt::files().flushAll();
    EXPECT_EQ(bytesOf("f"), QByteArray("old\r\n"));
    // The new text has no name of its own yet: a kill now would leave nothing behind.
    EXPECT_EQ(fileNames(), QStringList{QStringLiteral("f")});
    rt::close(1);
    EXPECT_EQ(bytesOf("f"), QByteArray("new\r\n"));
    EXPECT_EQ(fileNames(), QStringList{QStringLiteral("f")});
}

TEST_F(FilesTest, FailedOutputLeavesTheOldFileAndNoLeftovers) {
    for (rt::sys::Op op : {rt::sys::Op::Write, rt::sys::Op::Sync, rt::sys::Op::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        writeFile("f", "old\r\n");
        rt::open(pathOf("f"), Mode::Output, 1);
        rt::print(1, {"new"});
        rt::testing::FailNth failing(op, 1, ENOSPC);
        EXPECT_EQ(errorOf([] { rt::close(1); }), number(ErrorCode::DiskFull));
        EXPECT_EQ(bytesOf("f"), QByteArray("old\r\n"));
        EXPECT_EQ(fileNames(), QStringList{QStringLiteral("f")});
    }
}

// After a failure the program lets go of its files: output is abandoned, and what was written in
// place stays written.
TEST_F(FilesTest, AbandonedOutputLeavesTheOldFileAndWritesInPlaceStay) {
    writeFile("f", "old\r\n");
    rt::open(pathOf("f"), Mode::Output, 1);
    rt::print(1, {"half"});
    rt::open(pathOf("r"), Mode::Random, 2, 3);
    rt::putRecord(2, 2, "rec");
    rt::open(pathOf("b"), Mode::Binary, 3);
    rt::putByte(3, 1, 'b');
    rt::files().abandonAll();
    EXPECT_EQ(bytesOf("f"), QByteArray("old\r\n"));
    EXPECT_EQ(bytesOf("r"), QByteArray("\0\0\0rec", 6));
    EXPECT_EQ(bytesOf("b"), QByteArray("b"));
    EXPECT_EQ(fileNames(), (QStringList{"b", "f", "r"}));
}

TEST_F(FilesTest, OutputKeepsTheFilesPermissionsAndLinks) {
    writeFile("target", "old");
    QFile::setPermissions(pathOf("target"), QFile::ReadOwner | QFile::WriteOwner);
    QFile::link(pathOf("target"), pathOf("link"));
    rt::open(pathOf("link"), Mode::Output, 1);
    rt::print(1, {"new"});
    rt::close(1);
    EXPECT_TRUE(QFileInfo(pathOf("link")).isSymLink());
    EXPECT_EQ(bytesOf("target"), QByteArray("new\r\n"));
    EXPECT_EQ(QFile::permissions(pathOf("target")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(FilesTest, MissingFoldersAndFolderNamesAreErrors) {
    for (Mode mode : {Mode::Output, Mode::Append, Mode::Random, Mode::Binary}) {
        EXPECT_EQ(errorOf([&] { rt::open(pathOf("none\\f"), mode, 1); }),
                  number(ErrorCode::PathNotFound));
    }
    QDir(folder_.path()).mkdir(QStringLiteral("sub"));
    for (Mode mode : {Mode::Input, Mode::Output, Mode::Binary}) {
        EXPECT_EQ(errorOf([&] { rt::open(pathOf("sub"), mode, 1); }),
                  number(ErrorCode::PathFileAccess));
    }
    EXPECT_EQ(rt::freeFile(), 1);
}

// Every file is closed, even after one that fails; the first failure is the one reported.
TEST_F(FilesTest, CloseAllClosesEveryFileAndReportsTheFirstFailure) {
    for (qint16 file = 1; file <= 3; ++file) {
        rt::open(pathOf(QString::number(file)), Mode::Random, file, 3);
        rt::putRecord(file, 1, "abc");
    }
    int writes = 0;
    rt::sys::setFaultHook([&writes](rt::sys::Op op, const QString&) {
        if (op != rt::sys::Op::Write) {
            return 0;
        }
        ++writes;
        return writes == 1 ? EIO : writes == 2 ? ENOSPC : 0;
    });
    EXPECT_EQ(errorOf([] { rt::closeAll(); }), number(ErrorCode::IoError));
    rt::sys::setFaultHook({});
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(rt::freeFile(), 1);
    EXPECT_EQ(bytesOf("3"), QByteArray("abc"));
}

// A write that failed is given up: letting the file go, by a close that fails or by the end of
// the program after a click that failed, never tries it again.
TEST_F(FilesTest, AFileWhoseWriteFailedIsLetGoWithoutWritingAgain) {
    struct Case {
        const char* name;
        Mode mode;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"a record", Mode::Random, [] { rt::putRecord(1, 2, "rec"); }},
        {"a line appended", Mode::Append, [] { rt::print(1, {"line"}); }},
        {"bytes", Mode::Binary, [] { rt::putByte(1, 9, 'b'); }},
        {"a line of output", Mode::Output, [] { rt::print(1, {"line"}); }},
    };
    for (bool byClose : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (byClose ? ", closed" : ", flushed"));
            writeFile("f", "old\r\n");
            rt::open(pathOf("f"), c.mode, 1, 3);
            c.write();
            rt::testing::FailNth failing(rt::sys::Op::Write, 1, ENOSPC);
            EXPECT_EQ(errorOf([byClose] {
                          if (byClose) {
                              rt::close(1);
                          } else {
                              rt::files().flushAll();
                          }
                      }),
                      number(ErrorCode::DiskFull));
            rt::files().abandonAll();
            EXPECT_EQ(failing.seen(), 1);
            EXPECT_EQ(bytesOf("f"), QByteArray("old\r\n"));
        }
    }
}

// Files of this process may grow to `limit` bytes while it lives: a write beyond is cut short at
// the limit, as on a full disk, and fails (EFBIG) after that.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) : previousSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lower{limit, previous_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previousSignal_)(int);
};

// An in-place write that the disk takes only part of leaves no piece of it: the file ends where it
// ended before. When even that fails, the write's own error is the one reported.
TEST_F(FilesTest, AWriteCutShortIsTakenBack) {
    struct Case {
        const char* name;
        Mode mode;
        std::function<void()> write;
        // The disk takes 4096 bytes: 2 of the write, or only 1.
        QByteArray old = QByteArray(4094, 'o');
    };
    const Case cases[] = {
        {"a record", Mode::Random, [] { rt::putRecord(1, 179, QByteArray(23, 'r')); }},
        {"a line", Mode::Append,
         [] {
             rt::write(1, {"Иванов", "5"});
         }},
        {"bytes", Mode::Binary,
         [] {
             for (qint64 position = 4095; position <= 4100; ++position) {
                 rt::putByte(1, position, 'b');
             }
         }},
        {"a line of which one byte fits", Mode::Append, [] { rt::print(1, {"line"}); },
         QByteArray(4095, 'o')},
    };
    for (bool truncateFails : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (truncateFails ? ", not taken back" : ""));
            writeFile("f", c.old);
            rt::open(pathOf("f"), c.mode, 1, 23);
            c.write();
            int error = 0;
            {
                FileSizeLimit limit(4096);
                std::optional<rt::testing::FailNth> failing;
                if (truncateFails) {
                    failing.emplace(rt::sys::Op::Truncate, 1, EIO);
                }
                error = errorOf([] { rt::close(1); });
            }
            EXPECT_EQ(error, number(ErrorCode::DiskFull));
            QByteArray left = bytesOf("f");
            if (truncateFails) {
                EXPECT_EQ(left.size(), 4096);
            } else {
                EXPECT_EQ(left, c.old);
            }
            EXPECT_FALSE(rt::isOpen(1));
        }
    }
}

}  // namespace
