// A disk that keeps no owners, modes or extended attributes, as a USB stick formatted FAT and
// mounted by a user through FUSE: the system answers a change of mode with ENOSYS or EOPNOTSUPP.
// A replace skips what the disk cannot hold, and a failure names the user's file, never the
// replace's own copy. Tried through the system-call seam always, and on a real FAT disk where
// FUSE can mount one.
#include "program_fixture.h"

#include "helpedit/form1.h"
#include "spacesqueeze/form1.h"

#include "rt/codepage.h"
#include "rt/paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

namespace reliability {
namespace {

using rt::sys::Op;

class FatDisk : public rt::testing::ProgramFolderTest {
  protected:
    // "Game.txt" and "help.txt" in `folder`.
    static void putFiles(const QString& folder) {
        writeAll(folder + "/Game.txt", "a   b");
        writeAll(folder + "/help.txt", rt::cp1251::encode(QStringLiteral("Справка\r\n")));
    }
    // Squeezes "Game.txt" and saves "help.txt" in the program folder `folder`; the statuses.
    std::pair<int, int> squeezeAndSave(const QString& folder) {
        rt::testing::setProgramDirectory(folder);
        const int squeezed = runStartUp<spacesqueeze::Form1>();
        const int saved = runAndDo<helpedit::Form1>([](helpedit::Form1& window) {
            QTest::mouseClick(window.findChild<QPushButton*>("Command1"), Qt::LeftButton);
        });
        rt::testing::setProgramDirectory(folder_.path());
        return {squeezed, saved};
    }
    void expectSqueezedAndSaved(const QString& folder) {
        EXPECT_EQ(readAll(folder + "/Game.txt"), QByteArray("a b"));
        EXPECT_EQ(readAll(folder + "/help.txt"),
                  rt::cp1251::encode(QStringLiteral("Справка\r\n\r\n")));
        EXPECT_TRUE(dialogs_.reports().empty()) << dialogs_.reports().front().toStdString();
    }

    static void writeAll(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Each attribute that a replace gives its new file, refused as such a disk refuses it. (As root
// the files are another user's, so that their owner is given too.)
TEST_F(FatDisk, WhatTheDiskCannotHoldIsSkipped) {
    struct Case {
        Op op;
        int errnoValue;
    };
    for (const Case& c : {Case{Op::Chmod, ENOSYS}, Case{Op::Chmod, EOPNOTSUPP},
                          Case{Op::Chown, ENOSYS}, Case{Op::Attribute, EOPNOTSUPP}}) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.op) << " " << c.errnoValue);
        putFiles(folder_.path());
        for (const char* name : {"Game.txt", "help.txt"}) {
            const QByteArray path = QFile::encodeName(pathOf(name));
            ASSERT_EQ(::chmod(path.constData(), 0640), 0);
            ::setxattr(path.constData(), "user.note", "kept", 4, 0);
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
            }
        }
        rt::sys::setFaultHook(
            [&c](Op op, const QString&) { return op == c.op ? c.errnoValue : 0; });
        const auto [squeezed, saved] = squeezeAndSave(folder_.path());
        rt::sys::setFaultHook({});
        EXPECT_EQ(squeezed, 0);
        EXPECT_EQ(saved, 0);
        expectSqueezedAndSaved(folder_.path());
        EXPECT_EQ(fileNames(), (QStringList{"Game.txt", "help.txt"}));
    }
}

// A replace's own copy failing is reported as the user's file failing.
TEST_F(FatDisk, AReportNamesTheUsersFile) {
    putFiles(folder_.path());
    rt::sys::setFaultHook([](Op op, const QString&) { return op == Op::Chmod ? EIO : 0; });
    {
        rt::testing::CapturedStderr quiet;
        const auto [squeezed, saved] = squeezeAndSave(folder_.path());
        EXPECT_EQ(squeezed, 57);
        EXPECT_EQ(saved, 57);
    }
    rt::sys::setFaultHook({});
    const std::vector<QString> reports = dialogs_.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "Ошибка 57: Ошибка ввода-вывода: " + pathOf("Game.txt"));
    EXPECT_EQ(reports[1], "Ошибка 57: Ошибка ввода-вывода: " + pathOf("help.txt"));
}

// The FAT disk itself, an image mounted with fusefat.
TEST_F(FatDisk, OnARealFatDisk) {
    const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"),
                                                        {"/usr/sbin", "/sbin", "/usr/bin"});
    if (fusefat.isEmpty() || mkfs.isEmpty()) {
        GTEST_SKIP() << "fusefat and mkfs.fat (the fusefat and dosfstools packages) are missing";
    }
    const QString image = pathOf("stick.img");
    const QString stick = pathOf("stick");
    ASSERT_TRUE(QDir(folder_.path()).mkdir("stick"));
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64{4} << 20));
    }
    QProcess format;
    format.start(mkfs, {image});
    ASSERT_TRUE(format.waitForFinished(10'000) && format.exitCode() == 0)
        << format.readAll().toStdString();
    QProcess mount;
    mount.start(fusefat, {"-o", "rw+", image, stick});
    const bool mountEnded = mount.waitForFinished(10'000);
    struct statfs kind {};
    const bool mounted = ::statfs(QFile::encodeName(stick).constData(), &kind) == 0 &&
                         kind.f_type == 0x65735546;  // FUSE
    if (!mounted) {
        GTEST_SKIP() << "FUSE cannot mount a FAT disk here: "
                     << (mountEnded ? mount.readAll().toStdString() : "fusefat hung");
    }
    putFiles(stick);
    const auto [squeezed, saved] = squeezeAndSave(stick);
    EXPECT_EQ(squeezed, 0);
    EXPECT_EQ(saved, 0);
    expectSqueezedAndSaved(stick);
    EXPECT_EQ(QDir(stick).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Game.txt", "help.txt"}));
    ::umount2(QFile::encodeName(stick).constData(), MNT_DETACH);
}

}  // namespace
}  // namespace reliability
