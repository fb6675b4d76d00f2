#pragma once

#include "real_programs.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <memory>

// A class folder that two users share, as a school's machine has one: each user's home of their
// own, and the real programs run as one user or the other. Made by root, so the tests that use it
// need root, and are skipped, saying so, without it.
namespace reliability {

struct User {
    uid_t uid;
    gid_t gid;
};
// Both are in the class's group; neither has a name in the password database, which the programs
// never look at for these files.
inline constexpr gid_t kClassGroup = 64100;
inline constexpr User kUserA{64101, 64101};
inline constexpr User kUserB{64102, 64102};

class SharedFolderTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // The class folder, mode `mode` (2775 unless a test makes it otherwise), of root and the
    // class's group.
    [[nodiscard]] QString classPath(const QString& name) const;
    void setClassFolderMode(mode_t mode) const;
    // The home folder of user A, mode 0700.
    [[nodiscard]] QString homePath(const QString& name) const;

    // A file of `owner` in the class folder (or at a full path), mode 0664.
    void plantFile(const QString& path, const QByteArray& bytes, User owner) const;
    // A symbolic link of `owner` in the class folder, to `target`.
    void plantLink(const QString& name, const QString& target, User owner) const;

    // The real program, copied into the class folder, started there as `user`.
    std::unique_ptr<Child> startAs(User user, const QString& program);
    // A program's window driven by a script (scripted_program.cpp) on the class folder, as `user`.
    std::unique_ptr<Child> startScriptedAs(User user, const QString& program);
    // Any command, started in the class folder as `user`.
    std::unique_ptr<Child> runAs(User user, const QString& command, const QStringList& arguments);

  private:
    QTemporaryDir base_;
};

// What a child process does before the program starts, to be `user` with the class's group.
std::function<void()> becoming(User user);

}  // namespace reliability
