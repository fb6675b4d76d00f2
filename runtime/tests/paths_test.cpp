#include "rt/paths.h"
#include "rt/error.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(Paths, ProgramPathsMapToHostPaths) {
    const QString home = QDir::homePath();
    struct Case {
        QString program;
        QString host;
    };
    const Case cases[] = {
        {QStringLiteral("C:\\Новый"), home + QStringLiteral("/Новый")},
        {QStringLiteral("c:\\папка\\файл.txt"), home + QStringLiteral("/папка/файл.txt")},
        {QStringLiteral("C:Новый"), home + QStringLiteral("/Новый")},
        {QStringLiteral("ЕщеПример"), QStringLiteral("ЕщеПример")},
        {QStringLiteral("/opt/bin\\ГруппаМенежмент"), QStringLiteral("/opt/bin/ГруппаМенежмент")},
        {QStringLiteral("sub\\help.txt"), QStringLiteral("sub/help.txt")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::hostPath(c.program), c.host) << c.program.toStdString();
    }
}

TEST(Paths, OtherDrivesAreNotFound) {
    for (const QString& path : {QStringLiteral("D:\\data"), QStringLiteral("z:file")}) {
        try {
            (void)rt::hostPath(path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const rt::RuntimeError& error) {
            EXPECT_EQ(error.code(), rt::ErrorCode::PathNotFound);
            EXPECT_EQ(error.path(), path);
        }
    }
}

TEST(Paths, ProgramDirectoryAndNameAreTheExecutables) {
    EXPECT_EQ(rt::programName(), QStringLiteral("runtime_tests"));
    EXPECT_TRUE(QDir(rt::programDirectory()).exists(QStringLiteral("runtime_tests")));
    rt::testing::setProgramDirectory(QStringLiteral("/elsewhere"));
    EXPECT_EQ(rt::programDirectory(), QStringLiteral("/elsewhere"));
    rt::testing::setProgramDirectory(QString());
    EXPECT_NE(rt::programDirectory(), QStringLiteral("/elsewhere"));
}

}  // namespace
