// A file of one user that another may write, through an ACL, in a class folder that both may write
// (0777) or where each may remove only their own files (1777). A save by the other user keeps the
// file its owner's, with its group, mode, ACL and extended attributes: the file is rewritten in
// place, since no one but root and the owner can make a new file the owner's.
#include "shared_folder.h"

#include "rt/codepage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace reliability {
namespace {

constexpr const User& kOwner = kUserA;
constexpr const User& kWriter = kUserB;

QByteArray attributeOf(const QString& path, const char* name) {
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t length = ::getxattr(QFile::encodeName(path).constData(), name, value.data(),
                                      static_cast<size_t>(value.size()));
    return length < 0 ? QByteArray() : value.left(length);
}

using OthersFiles = SharedFolderTest;

TEST_F(OthersFiles, ASaveByAnotherKeepsTheOwnerTheAclAndTheAttributes) {
    const QString setfacl = QStandardPaths::findExecutable(QStringLiteral("setfacl"));
    if (setfacl.isEmpty()) {
        GTEST_SKIP() << "setfacl (the acl package) is missing, to give a file an ACL";
    }
    const QByteArray old = rt::cp1251::encode(QStringLiteral("Справка\r\n"));
    for (mode_t folderMode : {mode_t{0777}, mode_t{01777}}) {
        SCOPED_TRACE(folderMode);
        setClassFolderMode(folderMode);
        const QString help = classPath("help.txt");
        QFile::remove(help);
        plantFile("help.txt", old, kOwner);
        const QByteArray path = QFile::encodeName(help);
        ASSERT_EQ(::chmod(path.constData(), 0600), 0);
        if (QProcess::execute(setfacl, {"-m", QStringLiteral("u:%1:rw").arg(kWriter.uid), help}) !=
            0) {
            GTEST_SKIP() << "this file system keeps no ACLs";
        }
        ASSERT_EQ(::setxattr(path.constData(), "user.note", "A's", 3, 0), 0);
        struct stat before {};
        ASSERT_EQ(::stat(path.constData(), &before), 0);
        const QByteArray acl = attributeOf(help, "system.posix_acl_access");
        ASSERT_FALSE(acl.isEmpty());

        auto writer = startScriptedAs(kWriter, "helpedit");
        ASSERT_EQ(writer->nextLine(), "shown") << writer->errors().toStdString();
        writer->send("click Command1");
        writer->send("close");
        EXPECT_EQ(writer->waitForExit(), 0) << writer->errors().toStdString();

        EXPECT_EQ(readAll(help), old + "\r\n");
        struct stat after {};
        ASSERT_EQ(::stat(path.constData(), &after), 0);
        EXPECT_EQ(after.st_uid, kOwner.uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(attributeOf(help, "system.posix_acl_access"), acl);
        EXPECT_EQ(attributeOf(help, "user.note"), QByteArray("A's"));
        auto owner = runAs(kOwner, QStringLiteral("/bin/cat"), {help});
        EXPECT_EQ(owner->waitForExit(), 0) << "the owner cannot read their own file";
        EXPECT_EQ(QDir(classPath({})).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"help.txt"});
    }
}

}  // namespace
}  // namespace reliability
