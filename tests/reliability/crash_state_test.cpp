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

class CrashStates : public rt::testing::ProgramFolderTest {
  protected:
    // Records the step and explores its crash states, saying how many each handler had.
    Exploration explored(const WritingStep& step) {
        rt::files().abandonAll();
        for (const QString& name : fileNames()) {
            QFile::remove(pathOf(name));
        }
        step.prepare();
        Recording recording(folder_.path());
        step.run();
        recording.stop();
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
        const Promises recordBook{{records}, {replacing(records)}};
        const Promises rosterFile{{roster}, {replacing(roster)}};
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
             {{records}, {replacing(records), QRegularExpression::escape(records + ".tmp")}},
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
            {"rostermake", rosterFile,
             [this, roster] { writeFile(roster, rosterLine("Старый", "1").repeated(3)); },
             [answerRoster] {
                 answerRoster(5);
                 runStartUp<rostermake::Form1>();
             }},
            {"rosteradd onto a roster", rosterFile,
             [this, roster] { writeFile(roster, rosterLine("Старый", "1").repeated(5)); },
             [answerRoster] {
                 answerRoster(3);
                 runStartUp<rosteradd::Form1>();
             }},
            {"rosteradd making the roster", rosterFile, [] {},
             [answerRoster] {
                 answerRoster(3);
                 runStartUp<rosteradd::Form1>();
             }},
            {"helpedit, a save",
             {{"help.txt"}, {replacing("help.txt")}},
             [this] { writeFile("help.txt", "Старая справка\r\n"); },
             [] {
                 runAndDo<helpedit::Form1>([](helpedit::Form1& window) {
                     window.findChild<QTextEdit*>("RichTextBox1")
                         ->setPlainText(QStringLiteral("Новая справка\n").repeated(400));
                     QTest::mouseClick(window.findChild<QPushButton*>("Command1"), Qt::LeftButton);
                 });
             }},
            {"spacesqueeze",
             {{"Game.txt"}, {replacing("Game.txt"), "gametemp\\.txt"}},
             [this] {
                 writeFile("Game.txt", QByteArray("a   b  c ").repeated(2000));
                 writeFile("gametemp.txt", "left by a run that was cut short");
             },
             [] { runStartUp<spacesqueeze::Form1>(); }},
            {"printdemo",
             {{"Новый"}, {replacing("Новый")}},
             [this] { writeFile("Новый", "an earlier example"); },
             [this] {
                 const QByteArray home = qgetenv("HOME");
                 qputenv("HOME", folder_.path().toLocal8Bit());
                 runStartUp<printdemo::Form1>();
                 qputenv("HOME", home);
             }},
            {"writedemo",
             {{"ЕщеПример"}, {replacing("ЕщеПример")}},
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
        // The end of the path of the sync left out: the first one of it.
        QString path;
    };
    const Case cases[] = {
        {"recordbook, a deletion", "the copy's before it takes the file's place", Op::Sync,
         "/ГруппаМенежмент.tmp"},
        {"helpedit, a save", "the new file's before its rename", Op::Sync, "/help.txt"},
        {"recordbook, the first start and a store", "the store's", Op::Sync, "/ГруппаМенежмент"},
        {"rosteradd making the roster", "the folder's, for the new name", Op::SyncFolder,
         folder_.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + ", leaving out " + c.sync);
        bool left = false;
        rt::sys::setFaultHook([&](Op op, const QString& path) {
            if (op == c.op && path.endsWith(c.path) && !left) {
                left = true;
                return rt::sys::kSkip;
            }
            return 0;
        });
        const Exploration found = explored(writingStep(c.step));
        rt::sys::setFaultHook({});
        EXPECT_TRUE(left) << "no such sync";
        EXPECT_GT(found.bad, 0);
    }
}

}  // namespace
}  // namespace reliability
