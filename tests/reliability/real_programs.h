#pragma once

#include "child_process.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>

// The real programs on a folder of their own, as a user runs them: copies of the built programs
// in it, so that it is their program directory, and the programs' data files beside them.
namespace reliability {

class RealProgramsTest : public ::testing::Test {
  protected:
    RealProgramsTest();
    ~RealProgramsTest() override;
    RealProgramsTest(const RealProgramsTest&) = delete;
    RealProgramsTest& operator=(const RealProgramsTest&) = delete;

    // Makes a folder named `name`, any bytes, in the test's folder, and runs the programs there
    // from now on: the programs know it only by its own name, the test reaches it through a link
    // of plain letters, since Qt's file classes cannot name every folder. Gives its path.
    QByteArray runInFolderNamed(const QByteArray& name);

    QString pathOf(const QString& name) const { return root_ + u'/' + name; }
    QByteArray bytesOf(const QString& name) const { return readAll(pathOf(name)); }
    void put(const QString& name, const QByteArray& bytes) const { writeAll(pathOf(name), bytes); }
    // lstat of a file of the folder; st_mode 0 when there is none.
    struct stat infoOf(const QString& name) const;

    // Starts a copy of the built program in this folder.
    std::unique_ptr<Child> start(const QString& program);
    // Starts a program's window driven by a script (scripted_program.cpp) on this folder.
    std::unique_ptr<Child> startScripted(const QString& program,
                                         const std::function<void()>& inChild = {});

    QTemporaryDir folder_;

  private:
    // Where the programs run, and what a scripted one is told its program directory is.
    QString root_;
    QString scriptedFolder_;
    QByteArray namedFolder_;
};

// Whether the program's window shows, and with it the handler that lets SIGTERM close it as its
// close box does. Until then a program catches SIGINT too (and SIGHUP), to end at once without
// the files it made and left empty.
bool windowShown(const Child& child);

// Waits until the program has `path` open; false when it ended first or took a minute.
bool waitUntilOpen(Child& child, const QString& path);

// Waits until `done` holds, for up to a minute; false when it never did.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::minutes(1));

// Whether a report line is the runtime's report of error `number`.
bool isReportOf(const QString& report, int number);

}  // namespace reliability
