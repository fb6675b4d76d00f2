#include "rt/detail/files/program_folder.h"
#include "rt/detail/files/host_name.h"
#include "rt/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A folder of programs as an install leaves it, and a home for the user's folder.
class ProgramFolderOf : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        QDir().mkpath(programs());
        put(programs() + "/recordbook", "program");
        put(programs() + "/help.txt", "Помощь\r\n");
        put(programs() + "/Game.txt", "a   b");
    }

    [[nodiscard]] QString programs() const { return root_.filePath("usr/lib/fileprograms"); }
    // Deeper than any folder there is, so that making it shows.
    [[nodiscard]] QString user() const {
        return root_.filePath("home/user/.local/share/fileprograms");
    }

    static void put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        EXPECT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
    }
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    [[nodiscard]] QStringList userFiles() const {
        return QDir(user()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir root_;
};

TEST_F(ProgramFolderOf, AFolderWithoutTheMarkerIsItsOwnProgramDirectory) {
    EXPECT_EQ(rt::programDirectoryOf(programs(), user()), programs());
    EXPECT_FALSE(QDir(user()).exists());
}

using ProgramFolderPermissions = ProgramFolderOf;

// The install's samples are read-only; the user's copies are the user's to change.
TEST_F(ProgramFolderPermissions, AnInstalledFolderGivesTheUserAFolderWithTheSamples) {
    put(programs() + "/installed", "help.txt\r\n\nGame.txt\n");
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    for (const char* sample : {"/help.txt", "/Game.txt"}) {
        ASSERT_TRUE(QFile::setPermissions(programs() + sample, readOnly));
    }
    EXPECT_EQ(rt::programDirectoryOf(programs(), user()), user());
    EXPECT_EQ(userFiles(), (QStringList{"Game.txt", "help.txt"}));
    EXPECT_EQ(bytesOf(user() + "/help.txt"), bytesOf(programs() + "/help.txt"));
    EXPECT_EQ(bytesOf(user() + "/Game.txt"), QByteArray("a   b"));
    for (const char* copy : {"/help.txt", "/Game.txt"}) {
        const QFileInfo info(user() + copy);
        EXPECT_TRUE(info.isWritable() && info.permissions().testFlag(QFile::WriteOwner)) << copy;
    }
}

// The user's folder, and each folder made on the way to it, has the mode the umask leaves, as
// every file made does: a umask that lets the group in lets it into these too.
TEST_F(ProgramFolderOf, TheFoldersMadeHaveTheModeTheUmaskLeaves) {
    put(programs() + "/installed", "help.txt\n");
    const mode_t before = ::umask(002);
    rt::programDirectoryOf(programs(), user());
    ::umask(before);
    for (QString folder = user(); folder != root_.path(); folder = QFileInfo(folder).path()) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0775U) << folder.toStdString();
    }
}

TEST_F(ProgramFolderOf, TheUsersFilesAreNeverReplacedAndMissingSamplesComeBack) {
    put(programs() + "/installed", "help.txt\nGame.txt\n");
    rt::programDirectoryOf(programs(), user());
    put(user() + "/help.txt", "changed by helpedit");
    ASSERT_TRUE(QFile::remove(user() + "/Game.txt"));
    put(user() + "/ГруппаМенежмент", "records");

    EXPECT_EQ(rt::programDirectoryOf(programs(), user()), user());
    EXPECT_EQ(bytesOf(user() + "/help.txt"), QByteArray("changed by helpedit"));
    EXPECT_EQ(bytesOf(user() + "/Game.txt"), QByteArray("a   b"));
    EXPECT_EQ(userFiles(), (QStringList{"Game.txt", "help.txt", "ГруппаМенежмент"}));
}

TEST_F(ProgramFolderOf, ASampleMissingFromTheInstallIsSkipped) {
    put(programs() + "/installed", "absent.txt\nGame.txt\n");
    EXPECT_EQ(rt::programDirectoryOf(programs(), user()), user());
    EXPECT_EQ(userFiles(), QStringList{"Game.txt"});
}

// The samples of a system install lie apart from the programs: the marker names them by a path
// from the programs' folder, and the user's copy takes the file's own name.
TEST_F(ProgramFolderOf, TheMarkerNamesSamplesElsewhereByTheirPath) {
    QDir().mkpath(root_.filePath("usr/share/fileprograms"));
    put(root_.filePath("usr/share/fileprograms/help.txt"), "elsewhere");
    put(programs() + "/installed",
        "../../share/fileprograms/help.txt\n" + programs().toUtf8() + "/Game.txt\n");
    EXPECT_EQ(rt::programDirectoryOf(programs(), user()), user());
    EXPECT_EQ(userFiles(), (QStringList{"Game.txt", "help.txt"}));
    EXPECT_EQ(bytesOf(user() + "/help.txt"), QByteArray("elsewhere"));
    EXPECT_EQ(bytesOf(user() + "/Game.txt"), QByteArray("a   b"));
}

// A copy takes its name only when it is whole and on disk, and the name is made durable too; one
// that fails leaves nothing, and the next start copies it again.
TEST_F(ProgramFolderOf, ASampleCopyIsWholeAndDurableOrNotThere) {
    put(programs() + "/installed", "help.txt\n");
    {
        rt::testing::FailNth failing(rt::sys::Op::Write, 1, ENOSPC);
        rt::programDirectoryOf(programs(), user());
    }
    EXPECT_EQ(userFiles(), QStringList{});
    std::vector<std::pair<rt::sys::Op, QString>> steps;
    rt::sys::setFaultHook([&steps](rt::sys::Op op, const QString& path) {
        if (op == rt::sys::Op::Sync || op == rt::sys::Op::Link || op == rt::sys::Op::Rename ||
            op == rt::sys::Op::SyncFolder) {
            steps.emplace_back(op, path);
        }
        return 0;
    });
    rt::programDirectoryOf(programs(), user());
    rt::sys::setFaultHook({});
    EXPECT_EQ(userFiles(), QStringList{"help.txt"});
    EXPECT_EQ(bytesOf(user() + "/help.txt"), bytesOf(programs() + "/help.txt"));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], std::make_pair(rt::sys::Op::Sync, user() + "/help.txt"));
    EXPECT_TRUE(steps[1].first == rt::sys::Op::Link || steps[1].first == rt::sys::Op::Rename);
    EXPECT_EQ(steps[1].second, user() + "/help.txt");
    EXPECT_EQ(steps[2], std::make_pair(rt::sys::Op::SyncFolder, user()));
}

// The user makes the file while its sample is copied, on a disk that makes no file without a name,
// so that the copy has a name of its own: the user's file stays, and so does nothing else.
TEST_F(ProgramFolderOf, ASampleMadeByTheUserMeanwhileIsTheirs) {
    put(programs() + "/installed", "help.txt\n");
    QDir().mkpath(user());
    const QString help = user() + "/help.txt";
    int opens = 0;
    rt::sys::setFaultHook([&](rt::sys::Op op, const QString& path) {
        if (path != help) {
            return 0;
        }
        if (op == rt::sys::Op::Rename || op == rt::sys::Op::Link) {
            put(help, "the user's own");
        }
        // The look for the user's file, then the new file without a name.
        return op == rt::sys::Op::Open && ++opens == 2 ? EOPNOTSUPP : 0;
    });
    EXPECT_EQ(rt::programDirectoryOf(programs(), user()), user());
    rt::sys::setFaultHook({});
    EXPECT_GT(opens, 2);
    EXPECT_EQ(userFiles(), QStringList{"help.txt"});
    EXPECT_EQ(bytesOf(help), QByteArray("the user's own"));
}

// A home folder named by bytes that are not UTF-8 gets its folder and samples all the same.
TEST_F(ProgramFolderOf, AHomeNamedByBytesGetsItsFolder) {
    put(programs() + "/installed", "help.txt\n");
    const QByteArray home = QFile::encodeName(root_.path()) + "/\xE4\xEE\xEC\xFF";
    const QString user = rt::sys::decodedName(home + "/.local/share/fileprograms");
    EXPECT_EQ(rt::programDirectoryOf(programs(), user), user);
    // Reached by the test through a plain link.
    EXPECT_EQ(::symlink(home.constData(), QFile::encodeName(root_.filePath("plain")).constData()),
              0);
    EXPECT_EQ(QDir(root_.filePath("plain/.local/share/fileprograms")).entryList(QDir::Files),
              QStringList{"help.txt"});
    EXPECT_EQ(bytesOf(root_.filePath("plain/.local/share/fileprograms/help.txt")),
              bytesOf(programs() + "/help.txt"));
    ::rename(home.constData(), QFile::encodeName(root_.filePath("named")).constData());
}

// The home folder as the password database gives it, with HOME unset.
QString databaseHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr ? QDir::cleanPath(QFile::decodeName(entry->pw_dir)) : QString();
}

TEST(UserProgramFolder, LiesInTheUsersDataFolder) {
    const QByteArray previousData = qgetenv("XDG_DATA_HOME");
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", "/home/someone/data");
    EXPECT_EQ(rt::userProgramFolder(), QStringLiteral("/home/someone/data/fileprograms"));
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", "/home/someone");
    EXPECT_EQ(rt::userProgramFolder(), QStringLiteral("/home/someone/.local/share/fileprograms"));
    // A relative XDG_DATA_HOME is no setting, and an empty HOME no home: the database's counts.
    qputenv("XDG_DATA_HOME", "data");
    qputenv("HOME", "");
    if (!databaseHome().isEmpty() && databaseHome() != QDir::rootPath()) {
        EXPECT_EQ(rt::userProgramFolder(), databaseHome() + "/.local/share/fileprograms");
    }
    qputenv("HOME", previousHome);
    if (previousData.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", previousData);
    }
}

TEST_F(ProgramFolderOf, AUserWithoutAHomeFolderIsPathNotFound) {
    put(programs() + "/installed", "help.txt\n");
    EXPECT_EQ(rt::testing::errorOf([&] { rt::programDirectoryOf(programs(), QString()); }),
              static_cast<int>(rt::ErrorCode::PathNotFound));
}

}  // namespace
