/*
 * Builds a folder shared by two users and starts programs in it under the ids of either one. The
 * test process itself stays root, which lets it give files to any owner; only the child changes
 * identity, through the function that becoming returns. SetUp has to have made the folders before
 * a plant or start method is called.
 */
#include "shared_folder.h"

#include <QDir>
#include <QFile>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reliability {

namespace {

QByteArray bytesOfPath(const QString& path) {
    return QFile::encodeName(path);
}

}  // namespace

std::function<void()> becoming(User user) {
    return [user] {
        const gid_t groups[] = {kClassGroup};
        // The user id goes last: once it is no longer root's, the process may not change its
        // groups. If a step fails the child ends at once with 126, rather than run the program as
        // root.
        if (::setgroups(1, groups) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
            ::setresuid(user.uid, user.uid, user.uid) != 0) {
            ::_exit(126);
        }
    };
}

void SharedFolderTest::SetUp() {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to run the programs as two users of one class group";
    }
    ASSERT_TRUE(base_.isValid());
    // QTemporaryDir makes its folder for its owner alone, so the two users could not reach
    // anything inside it.
    ASSERT_EQ(::chmod(bytesOfPath(base_.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(base_.path()).mkdir("class"));
    ASSERT_EQ(::chown(bytesOfPath(classPath({})).constData(), 0, kClassGroup), 0);
    // The leading 2 is the set-group-ID bit: files made in the folder take the class's group,
    // whoever makes them.
    setClassFolderMode(02775);
    ASSERT_TRUE(QDir(base_.path()).mkdir("home"));
    const QByteArray home = bytesOfPath(homePath({}));
    ASSERT_EQ(::chown(home.constData(), kUserA.uid, kUserA.gid), 0);
    ASSERT_EQ(::chmod(home.constData(), 0700), 0);
}

// An empty name gives the folder itself.
QString SharedFolderTest::classPath(const QString& name) const {
    return QDir(base_.filePath("class")).filePath(name);
}

void SharedFolderTest::setClassFolderMode(mode_t mode) const {
    ASSERT_EQ(::chmod(bytesOfPath(classPath({})).constData(), mode), 0);
}

QString SharedFolderTest::homePath(const QString& name) const {
    return QDir(base_.filePath("home")).filePath(name);
}

void SharedFolderTest::plantFile(const QString& path, const QByteArray& bytes, User owner) const {
    const QString file = QDir::isAbsolutePath(path) ? path : classPath(path);
    writeAll(file, bytes);
    ASSERT_EQ(::chown(bytesOfPath(file).constData(), owner.uid, kClassGroup), 0);
    ASSERT_EQ(::chmod(bytesOfPath(file).constData(), 0664), 0);
}

void SharedFolderTest::plantLink(const QString& name, const QString& target, User owner) const {
    // symlink fails if the name is taken, so whatever file has it is unlinked first.
    const QByteArray link = bytesOfPath(classPath(name));
    ::unlink(link.constData());
    ASSERT_EQ(::symlink(bytesOfPath(target).constData(), link.constData()), 0);
    // lchown changes the link itself; chown would follow it to the target.
    ASSERT_EQ(::lchown(link.constData(), owner.uid, kClassGroup), 0);
}

std::unique_ptr<Child> SharedFolderTest::startAs(User user, const QString& program) {
    const QString copy = classPath(program);
    if (!QFile::exists(copy)) {
        EXPECT_TRUE(QFile::copy(builtProgram(program), copy)) << program.toStdString();
    }
    return std::make_unique<Child>(copy, QStringList{}, classPath({}), becoming(user));
}

std::unique_ptr<Child> SharedFolderTest::startScriptedAs(User user, const QString& program) {
    return std::make_unique<Child>(scriptedProgram(), QStringList{program, classPath({})},
                                   classPath({}), becoming(user));
}

std::unique_ptr<Child> SharedFolderTest::runAs(User user, const QString& command,
                                               const QStringList& arguments) {
    return std::make_unique<Child>(command, arguments, classPath({}), becoming(user));
}

}  // namespace reliability
