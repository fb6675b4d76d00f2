// A power cut at any moment of any writing step of each program: every crash state that the
// step's file changes can leave (crash_states.h) keeps what the program promised by then. And a
// step made with one sync left out is caught, so the exploration can fail.
#include "crash_states.h"
#include "program_fixture.h"

#include "helpedit/form1.h"
#include "printdemo/form1.h"
#include "recordbook/form1.h"
#include "rosteradd/form1.h"
#include "rostermake/form1.h"
#include "spacesqueeze/form1.h"
#include "writedemo/form1.h"

#include "rt/codepage.h"
#include "rt/detail/files/syscalls.h"
#include "rt/detail/statements/file_table.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace reliability {
namespace {

using rt::sys::Op;

// One writing step of a program: its files beforehand, and the run.
struct WritingStep {
    QString name;
    Promises promises;
    std::function<void()> prepare;
    std::function<void()> run;
    // What the file system refuses throughout, where it refuses something.
    rt::sys::FaultHook refusing = {};
};

QByteArray recordOf(int n) {
    return rt::cp1251::encode(QStringLiteral("Студент %1").arg(n).leftJustified(20) +
                              QString::number(n % 5 + 1).leftJustified(3));
}

QByteArray recordsUpTo(int count) {
    QByteArray records;
    for (int n = 1; n <= count; ++n) {
        records += recordOf(n);
    }
    return records;
}

QByteArray rosterLine(const QString& surname, const QString& grade) {
    return rt::cp1251::encode(
        QStringLiteral("\"%1\",\"%2\"\r\n").arg(surname.leftJustified(20), grade.leftJustified(3)));
}

void type(QWidget& window, const char* box, const QString& text) {
    window.findChild<QLineEdit*>(box)->setText(text);
}

// The names a crash may leave beside a data file: those its next replace removes.
QString replacing(const QString& dataFile) {
    return QRegularExpression::escape(dataFile) + QStringLiteral("\\.~replacing-.*");
}

// The copy of its old content that a rewrite in place leaves beside a data file: its next open
// puts it back.
QString oldContent(const QString& dataFile) {
    return QRegularExpression::escape(dataFile) + QStringLiteral("\\.~old-.*");
}

// A file system that gives no new file the mode of a data file, as a user who is neither root
// nor its owner cannot give another user's file back: the data file is rewritten in place.
rt::sys::FaultHook refusingTheMode() {
    return [](Op op, const QString&) { return op == Op::Chmod ? EPERM : 0; };
}

// Gives the data file `path` a mode that no new file has (see refusingTheMode).
void setModeOfNoNewFile(const QString& path) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0604), 0);
}

class CrashStates : public rt::testing::ProgramFolderTest {
  protected:
    // Records the step and explores its crash states, saying how many each handler had; with
    // `leaving`, the syncs it says to leave out are left out.
    Exploration explored(const WritingStep& step, const rt::sys::FaultHook& leaving = {}) {
        rt::files().abandonAll();
        for (const QString& name : fileNames()) {
            QFile::remove(pathOf(name));
        }
        step.prepare();
        rt::sys::setFaultHook([&](Op op, const QString& path) {
            const int left = leaving ? leaving(op, path) : 0;
            return left != 0 ? left : step.refusing ? step.refusing(op, path) : 0;
        });
        Recording recording(folder_.path());
        step.run();
        recording.stop();
        rt::sys::setFaultHook({});
        Exploration found = explore(recording, step.promises);
        QStringList handlers;
        for (size_t i = 0; i < found.handlers.size(); ++i) {
            const QString name = i == 0 ? QStringLiteral("load")
                                 : i + 1 == found.handlers.size()
                                     ? QStringLiteral("after")
                                     : QStringLiteral("click %1").arg(i);
            handlers.append(QStringLiteral("%1 %2 in %3 moments")
                                .arg(name)
                                .arg(found.handlers[i].states)
                                .arg(found.handlers[i].moments));
        }
        std::printf("[ crash states ] %s: %lld states, %lld bad (%s)\n",
                    step.name.toUtf8().constData(), found.states, found.bad,
                    handlers.join(QStringLiteral(", ")).toUtf8().constData());
        return found;
    }

    [[nodiscard]] std::vector<WritingStep> writingSteps() {
        const QString records = QStringLiteral("ГруппаМенежмент");
        const QString roster = QStringLiteral("ГруппаЭкономистов");
        const Promises recordBook{{}, {records}, {replacing(records)}};
        const Promises rosterMade{{roster}, {}, {replacing(roster)}};
        const Promises rosterAdded{{}, {roster}, {replacing(roster)}};
        const Promises help{{"help.txt"}, {}, {replacing("help.txt")}};
        const Promises helpInPlace{
            {"help.txt"}, {}, {replacing("help.txt"), oldContent("help.txt")}};
        auto save = [](const QString& text) {
            return [text] {
                runAndDo<helpedit::Form1>([text](helpedit::Form1& window) {
                    window.findChild<QTextEdit*>("RichTextBox1")->setPlainText(text);
                    QTest::mouseClick(window.findChild<QPushButton*>("Command1"), Qt::LeftButton);
                });
            };
        };
        const QString newHelp = QStringLiteral("Новая справка\n").repeated(400);
        const QByteArray oldHelp = rt::cp1251::encode(QStringLiteral("Старая справка\r\n"));
        auto answerRoster = [this](int students) {
            for (int i = 1; i <= students; ++i) {
                dialogs_.answerInputs({QStringLiteral("Студент %1").arg(i), QString::number(i)});
            }
        };
        return {
            {"recordbook, the first start and a store", recordBook, [] {},
             [] {
                 runAndDo<recordbook::Form1>([](recordbook::Form1& window) {
                     type(window, "Text1", "Орлов");
                     clickButton(&window, "Command1", 3);
                 });
             }},
            // Record 179 lies across the first block boundary: 2 bytes before it, 21 after.
            {"recordbook, a new record, a store and two moves that store", recordBook,
             [this, records] { writeFile(records, recordsUpTo(178)); },
             [] {
                 runAndDo<recordbook::Form1>([](recordbook::Form1& window) {
                     clickButton(&window, "Command1", 2);
                     type(window, "Text1", "Новикова");
                     clickButton(&window, "Command1", 3);
                     type(window, "Text2", "4");
                     clickButton(&window, "Command1", 0);
                     type(window, "Text1", "Петров");
                     clickButton(&window, "Command1", 1);
                 });
             }},
            {"recordbook, a deletion",
             {{}, {records}, {replacing(records), QRegularExpression::escape(records + ".tmp")}},
             [this, records] {
                 writeFile(records, recordsUpTo(3000));
                 writeFile(records + ".tmp", "left by a deletion that was cut short");
             },
             [this] {
                 runAndDo<recordbook::Form1>([this](recordbook::Form1& window) {
                     clickButton(&window, "Command1", 1);
                     dialogs_.answerMessages({rt::kYes});
                     clickButton(&window, "Command1", 4);
                 });
             }},
            {"rostermake", rosterMade,
             [this, roster] { writeFile(roster, rosterLine("Старый", "1").repeated(3)); },
             [answerRoster] {
                 answerRoster(5);
                 runStartUp<rostermake::Form1>();
             }},
            {"rosteradd onto a roster", rosterAdded,
             [this, roster] { writeFile(roster, rosterLine("Старый", "1").repeated(5)); },
             [answerRoster] {
                 answerRoster(3);
                 runStartUp<rosteradd::Form1>();
             }},
            {"rosteradd making the roster", rosterAdded, [] {},
             [answerRoster] {
                 answerRoster(3);
                 runStartUp<rosteradd::Form1>();
             }},
            {"helpedit, a save", help, [this, oldHelp] { writeFile("help.txt", oldHelp); },
             save(newHelp)},
            {"helpedit, a save of a file it cannot give back", helpInPlace,
             [this, oldHelp] {
                 writeFile("help.txt", oldHelp);
                 setModeOfNoNewFile(pathOf("help.txt"));
             },
             save(newHelp), refusingTheMode()},
            // A rewrite in place cut short left its copy beside a file half written: the load's
            // open puts the old text back before it reads it.
            {"helpedit, the load after a rewrite cut short, and a save", helpInPlace,
             [this, oldHelp, newHelp] {
                 writeFile("help.txt", rt::cp1251::encode(newHelp).left(5000));
                 setModeOfNoNewFile(pathOf("help.txt"));
                 struct stat info {};
                 ASSERT_EQ(::stat(QFile::encodeName(pathOf("help.txt")).constData(), &info), 0);
                 writeFile("help.txt.~old-" + QString::number(info.st_ino), oldHelp);
             },
             save(QStringLiteral("Другая справка\n").repeated(300)), refusingTheMode()},
            {"spacesqueeze",
             {{"Game.txt"}, {}, {replacing("Game.txt"), "gametemp\\.txt"}},
             [this] {
                 writeFile("Game.txt", QByteArray("a   b  c ").repeated(2000));
                 writeFile("gametemp.txt", "left by a run that was cut short");
             },
             [] { runStartUp<spacesqueeze::Form1>(); }},
            {"spacesqueeze of a file it cannot give back",
             {{"Game.txt"}, {}, {replacing("Game.txt"), oldContent("Game.txt"), "gametemp\\.txt"}},
             [this] {
                 writeFile("Game.txt", QByteArray("a   b  c ").repeated(2000));
                 setModeOfNoNewFile(pathOf("Game.txt"));
             },
             [] { runStartUp<spacesqueeze::Form1>(); },
             refusingTheMode()},
            {"printdemo",
             {{"Новый"}, {}, {replacing("Новый")}},
             [this] { writeFile("Новый", "an earlier example"); },
             [this] {
                 const QByteArray home = qgetenv("HOME");
                 qputenv("HOME", folder_.path().toLocal8Bit());
                 runStartUp<printdemo::Form1>();
                 qputenv("HOME", home);
             }},
            {"writedemo",
             {{"ЕщеПример"}, {}, {replacing("ЕщеПример")}},
             [this] { writeFile("ЕщеПример", "an earlier example"); },
             [] { runStartUp<writedemo::Form1>(); }},
        };
    }

    [[nodiscard]] WritingStep writingStep(const QString& name) {
        for (WritingStep& step : writingSteps()) {
            if (step.name == name) {
                return step;
            }
        }
        ADD_FAILURE() << "no step " << name.toStdString();
        return {};
    }
};

TEST_F(CrashStates, EveryWritingStepKeepsItsPromiseAtEveryMoment) {
    for (const WritingStep& step : writingSteps()) {
        SCOPED_TRACE(step.name.toStdString());
        const Exploration found = explored(step);
        EXPECT_GT(found.handlers.size(), 1U) << "no handler returned";
        EXPECT_EQ(found.bad, 0) << found.badStates.join(QStringLiteral("\n")).toStdString();
        EXPECT_EQ(dialogs_.reports(), std::vector<QString>{});
    }
}

// Each sync that a step needs, left out as a disk that lies about its cache would leave it out.
TEST_F(CrashStates, AStepWithASyncLeftOutIsCaught) {
    struct Case {
        const char* step;
        const char* sync;
        Op op;
        // The end of the path of the sync left out, and which of those it is, from 1.
        QString path;
        int nth = 1;
    };
    const QString help = QStringLiteral("/help.txt");
    const Case cases[] = {
        {"recordbook, a deletion", "the copy's before it takes the file's place", Op::Sync,
         "/ГруппаМенежмент.tmp"},
        {"helpedit, a save", "the new file's before its rename", Op::Sync, help},
        {"recordbook, the first start and a store", "the store's", Op::Sync, "/ГруппаМенежмент"},
        {"rosteradd making the roster", "the folder's, for the new name", Op::SyncFolder,
         folder_.path()},
        {"helpedit, a save of a file it cannot give back",
         "the copy of the old text, before it is named", Op::Sync, help, 1},
        {"helpedit, a save of a file it cannot give back", "the folder's, for the copy's name",
         Op::SyncFolder, folder_.path(), 1},
        {"helpedit, a save of a file it cannot give back", "the file's, before its copy goes",
         Op::Sync, help, 2},
        {"spacesqueeze of a file it cannot give back", "the file's, before its copy goes", Op::Sync,
         "/Game.txt", 2},
        {"helpedit, the load after a rewrite cut short, and a save",
         "the file's, once the old text is back", Op::Sync, help, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + ", leaving out " + c.sync);
        int seen = 0;
        const Exploration found = explored(writingStep(c.step), [&](Op op, const QString& path) {
            return op == c.op && path.endsWith(c.path) && ++seen == c.nth ? rt::sys::kSkip : 0;
        });
        EXPECT_GE(seen, c.nth) << "no such sync";
        EXPECT_GT(found.bad, 0);
    }
}

}  // namespace
}  // namespace reliability
