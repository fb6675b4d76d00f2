// A program folder that is read-only, and a home folder for "C:\Новый" that is, and read-only files
// in folders that are not. Every program that writes there ends with the runtime's report, and
// every file keeps its bytes; a writable file in the read-only folder is changed in place or not
// at all, and a read-only file is never replaced. As root no permission bit stops a write: there
// every program does its work, and every file keeps its mode.
#include "child_process.h"
#include "program_fixture.h"

#include "helpedit/form1.h"
#include "printdemo/form1.h"
#include "recordbook/form1.h"
#include "rosteradd/form1.h"
#include "rostermake/form1.h"
#include "rosterview/form1.h"
#include "spacesqueeze/form1.h"
#include "writedemo/form1.h"

#include "rt/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <map>

#include <unistd.h>

namespace reliability {
namespace {

QByteArray cp(const QString& text) {
    return rt::cp1251::encode(text);
}

// The map is built once and handed out by reference, so each case lays out the same bytes it is
// later compared with. The first roster runs together in fixed fields, a name padded to 20 bytes
// and a number to 3, so its two people take 46 bytes.
const std::map<QString, QByteArray>& dataFiles() {
    static const std::map<QString, QByteArray> files = {
        {"ГруппаМенежмент", cp("Иванов              5  Петров              4  ")},
        {"ГруппаЭкономистов", cp("\"Иванов              \",\"5  \"\r\n")},
        {"help.txt", cp("Справка\r\n")},
        {"Game.txt", "a  b"},
        {"ЕщеПример", cp("старый пример\r\n")},
    };
    return files;
}

class ReadOnlyFolderPermissions : public rt::testing::ProgramFolderTest {
  protected:
    // The programs run inside the test process, so HOME has to change in its own environment; the
    // old value is kept for TearDown.
    void SetUp() override {
        previousHome_ = qgetenv("HOME");
        qputenv("HOME", home_.path().toUtf8());
    }

    void TearDown() override {
        // home_ is removed only after this, when the fixture is destroyed, and without root a file
        // cannot be deleted from a folder that lacks write permission.
        makeWritable();
        qputenv("HOME", previousHome_);
    }

    // Every program's data file, and "C:\Новый"; then their folders read-only unless they are to
    // stay writable, the files too unless they are to stay writable.
    void makeReadOnly(bool foldersWritable, bool filesWritable) {
        // The case before may have left everything read-only, and then the writes below would fail
        // without root.
        makeWritable();
        for (const auto& [name, bytes] : dataFiles()) {
            writeFile(name, bytes);
            setFilePermissions(pathOf(name), filesWritable);
        }
        writeAll(homeFile(), dataFiles().at("ЕщеПример"));
        setFilePermissions(homeFile(), filesWritable);
        // Folders come last, because without root no file can be created in a folder once it is
        // read-only. The execute bit stays in both modes: without it a program could not even open
        // the files, which is a different failure from a refused write.
        for (const QString& folder : {folder_.path(), home_.path()}) {
            QFile::setPermissions(
                folder, foldersWritable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                        : QFile::ReadOwner | QFile::ExeOwner);
        }
    }

    [[nodiscard]] QString homeFile() const { return home_.filePath("Новый"); }
    // Every file's path, with its permissions.
    [[nodiscard]] std::map<QString, QFile::Permissions> permissions() const {
        // The folders are entries too, so comparing two of these maps shows a changed folder mode
        // as well as a changed file mode, and a file that appeared or vanished.
        std::map<QString, QFile::Permissions> all;
        for (const QString& folder : {folder_.path(), home_.path()}) {
            all[folder] = QFile::permissions(folder);
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
                all[file.filePath()] = file.permissions();
            }
        }
        return all;
    }

    QTemporaryDir home_;

  private:
    static void setFilePermissions(const QString& path, bool writable) {
        QFile::setPermissions(path, writable ? QFile::ReadOwner | QFile::WriteOwner
                                             : QFile::Permissions(QFile::ReadOwner));
    }
    void makeWritable() {
        for (const QString& folder : {folder_.path(), home_.path()}) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
                setFilePermissions(file.filePath(), true);
            }
        }
    }

    QByteArray previousHome_;
};

// One program run and the exit statuses expected of it without root. Root is expected to get 0
// instead, but appendedWhenWritable is checked there too.
struct Case {
    const char* program;
    std::function<int(rt::testing::ScriptedDialogs&)> run;
    // The exit status with the files read-only, and with them writable.
    int statusReadOnly;
    int statusWritable;
    // What the program adds to the roster, in place, when it can.
    QByteArray appendedWhenWritable = {};
};

// The click happens later, inside the event loop that runAndDo starts, and a failure during it
// comes back as the exit status.
template <class Window>
int pressing(const char* button) {
    return runAndDo<Window>(
        [button](Window& window) { window.template findChild<QPushButton*>(button)->click(); });
}

const std::vector<Case>& cases() {
    using Dialogs = rt::testing::ScriptedDialogs;
    // Only rosteradd has two different statuses: it appends to the roster in place, which needs a
    // writable file but not a writable folder, so it gives 70 or 0. Without root, rosterview is
    // expected to succeed in each setting and the others to fail in each, even where their files
    // are writable.
    static const std::vector<Case> all = {
        {"recordbook deleting",
         [](Dialogs& dialogs) {
             dialogs.answerMessages({rt::kYes});
             return runAndDo<recordbook::Form1>(
                 [](recordbook::Form1& window) { clickButton(&window, "Command1", 4); });
         },
         70, 70},
        {"rostermake",
         [](Dialogs& dialogs) {
             dialogs.answerInputs(
                 {"Иванов", "5", "Петров", "4", "Сидоров", "3", "Орлов", "5", "Зайцев", "4"});
             return runStartUp<rostermake::Form1>();
         },
         70, 70},
        {"rosteradd",
         [](Dialogs& dialogs) {
             dialogs.answerInputs({"Петров", "4", "Сидоров", "3", "Орлов", "5"});
             return runStartUp<rosteradd::Form1>();
         },
         70, 0,
         cp("\"Петров              \",\"4  \"\r\n\"Сидоров             \",\"3  \"\r\n"
            "\"Орлов               \",\"5  \"\r\n")},
        {"rosterview", [](Dialogs&) { return runStartUp<rosterview::Form1>(); }, 0, 0},
        {"helpedit saving", [](Dialogs&) { return pressing<helpedit::Form1>("Command1"); }, 70, 70},
        {"spacesqueeze", [](Dialogs&) { return runStartUp<spacesqueeze::Form1>(); }, 70, 70},
        {"writedemo", [](Dialogs&) { return runStartUp<writedemo::Form1>(); }, 70, 70},
        {"printdemo", [](Dialogs&) { return runStartUp<printdemo::Form1>(); }, 70, 70},
    };
    return all;
}

// Runs eight programs in three settings, 24 runs in all, each on files laid out anew, and compares
// the folders before and after. A failed EXPECT lets the rest go on, and its message carries the
// names of the setting and the program.
TEST_F(ReadOnlyFolderPermissions, EveryWritingProgramEndsWithTheReportAndChangesNothing) {
    const bool root = ::geteuid() == 0;
    struct Setting {
        const char* name;
        bool foldersWritable;
        bool filesWritable;
    };
    for (const Setting& setting : {Setting{"folders and files read-only", false, false},
                                   Setting{"folders read-only, files writable", false, true},
                                   Setting{"folders writable, files read-only", true, false}}) {
        SCOPED_TRACE(setting.name);
        const bool filesWritable = setting.filesWritable;
        for (const Case& c : cases()) {
            SCOPED_TRACE(c.program);
            makeReadOnly(setting.foldersWritable, filesWritable);
            const QStringList names = fileNames();
            const auto permissionsBefore = permissions();
            int status;
            std::vector<QString> reports;
            {
                // The scripted boxes serve one run only, so their reports are copied out before
                // they are destroyed; after that the fixture's own dialogs take over again.
                rt::testing::ScriptedDialogs boxes;
                status = c.run(boxes);
                reports = boxes.reports();
            }
            rt::testing::setDialogs(&dialogs_);

            EXPECT_EQ(fileNames(), names);
            EXPECT_EQ(QDir(home_.path()).entryList(QDir::Files), QStringList{"Новый"});
            if (root) {
                EXPECT_EQ(status, 0);
                EXPECT_TRUE(reports.empty());
                EXPECT_EQ(permissions(), permissionsBefore);
                if (!c.appendedWhenWritable.isEmpty()) {
                    EXPECT_EQ(bytesOf("ГруппаЭкономистов"),
                              dataFiles().at("ГруппаЭкономистов") + c.appendedWhenWritable);
                }
                continue;
            }
            // The files' mode alone picks the status: for rosteradd a writable folder with a
            // read-only file still gives 70.
            int expected = filesWritable ? c.statusWritable : c.statusReadOnly;
            EXPECT_EQ(status, expected);
            if (expected == 0) {
                EXPECT_TRUE(reports.empty());
            } else {
                // ASSERT rather than EXPECT, since front() on an empty vector is undefined; a
                // failure here ends the whole test, not just this case.
                ASSERT_EQ(reports.size(), 1u);
                EXPECT_TRUE(reports.front().startsWith("Ошибка 70: "))
                    << reports.front().toStdString();
            }
            for (const auto& [name, bytes] : dataFiles()) {
                // This is true for every program while files are writable, but for those other
                // than rosteradd the appended bytes are empty, so the original bytes are still
                // what is expected.
                bool appended = filesWritable && name == "ГруппаЭкономистов";
                EXPECT_EQ(bytesOf(name), appended ? bytes + c.appendedWhenWritable : bytes)
                    << name.toStdString();
            }
            EXPECT_EQ(readAll(homeFile()), dataFiles().at("ЕщеПример"));
        }
    }
}

}  // namespace
}  // namespace reliability
