// Every file step of a deletion, a save and a squeeze made to fail in turn, as a full or failing
// disk would: each failure ends the program with the runtime's report, the data file holds its old
// content or the whole new one, nothing half written stays behind, and the next run succeeds.
#include "program_fixture.h"

#include "helpedit/form1.h"
#include "recordbook/form1.h"
#include "spacesqueeze/form1.h"

#include "rt/codepage.h"
#include "rt/detail/buffered_file.h"
#include "rt/detail/open_file.h"
#include "rt/detail/syscalls.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>

namespace reliability {
namespace {

using rt::sys::Op;

const char* nameOf(Op op) {
    switch (op) {
        case Op::Open:
            return "open";
        case Op::Read:
            return "read";
        case Op::Write:
            return "write";
        case Op::Sync:
            return "sync";
        case Op::Rename:
            return "rename";
        case Op::Remove:
            return "remove";
        case Op::Truncate:
            return "truncate";
        case Op::Lock:
            return "lock";
        case Op::Chown:
            return "chown";
        case Op::SyncFolder:
            return "folder sync";
    }
    return "?";
}

// One program's file work, with the content its data file has before and after it.
struct Scenario {
    QString dataFile;
    QStringList ownFiles;
    QByteArray before;
    QByteArray after;
    // Sets up the files and the program up to the step under test.
    std::function<void()> prepare;
    // The step: its file operations are the ones failed in turn.
    std::function<void()> act;
};

class FailureInjection : public rt::testing::ProgramFolderTest {
  protected:
    // Runs the step once without a failure, counting its operations of each kind. Every rename
    // in it must be followed at once by the sync of the folder it renamed into, so that no power
    // cut brings the old file back.
    std::map<Op, int> countOperations(const Scenario& scenario) {
        scenario.prepare();
        std::map<Op, int> counts;
        QString renamedInto;
        rt::sys::setFaultHook([&](Op op, const QString& path) {
            ++counts[op];
            if (!renamedInto.isEmpty()) {
                EXPECT_EQ(op, Op::SyncFolder)
                    << "after the rename into " << renamedInto.toStdString();
                EXPECT_EQ(path, renamedInto);
            }
            renamedInto = op == Op::Rename ? QFileInfo(path).absolutePath() : QString();
            return 0;
        });
        scenario.act();
        rt::sys::setFaultHook({});
        EXPECT_TRUE(renamedInto.isEmpty()) << "no sync after the last rename";
        EXPECT_GT(counts[Op::Rename], 0);
        EXPECT_EQ(counts[Op::SyncFolder], counts[Op::Rename]);
        EXPECT_TRUE(dialogs_.reports().empty());
        EXPECT_EQ(bytesOf(scenario.dataFile), scenario.after);
        return counts;
    }

    // Fails the k-th operation of each kind in turn, for every k that the step reaches.
    void failEachStepInTurn(const Scenario& scenario) {
        std::map<Op, int> counts = countOperations(scenario);
        ASSERT_GT(counts[Op::Write], 0);
        for (const auto& [op, count] : counts) {
            for (int k = 1; k <= count; ++k) {
                SCOPED_TRACE(testing::Message()
                             << "failing " << nameOf(op) << " " << k << " of " << count);
                scenario.prepare();
                size_t reportsBefore = dialogs_.reports().size();
                {
                    rt::testing::FailNth failing(op, k, EIO);
                    scenario.act();
                    ASSERT_GE(failing.seen(), k);
                }
                // What the program's end does after a report: its files are dropped.
                rt::files().abandonAll();
                std::vector<QString> reports = dialogs_.reports();
                ASSERT_EQ(reports.size(), reportsBefore + 1) << "no report of the failure";
                EXPECT_TRUE(reports.back().startsWith("Ошибка 57: "))
                    << reports.back().toStdString();
                QByteArray left = bytesOf(scenario.dataFile);
                EXPECT_TRUE(left == scenario.before || left == scenario.after)
                    << left.size() << " bytes, neither the old " << scenario.before.size()
                    << " nor the new " << scenario.after.size();
                for (const QString& name : fileNames()) {
                    EXPECT_TRUE(scenario.ownFiles.contains(name))
                        << "left behind: " << name.toStdString();
                }

                // The next run, from whatever was left, succeeds.
                scenario.prepare();
                scenario.act();
                EXPECT_EQ(dialogs_.reports().size(), reportsBefore + 1);
                EXPECT_EQ(bytesOf(scenario.dataFile), scenario.after);
            }
        }
    }
};

QByteArray recordOf(int n) {
    return rt::cp1251::encode(QStringLiteral("Студент %1").arg(n).leftJustified(20) +
                              QString::number(n % 5 + 1).leftJustified(3));
}

// Enough records that the deletion's reads and writes cross buffer windows; a copy left by an
// earlier deletion is there too, so that its removal is a step as well.
TEST_F(FailureInjection, RecordBookDeletion) {
    constexpr int kRecords = 6000;
    QByteArray records;
    QByteArray withoutSecond;
    for (int n = 1; n <= kRecords; ++n) {
        records += recordOf(n);
        withoutSecond += n == 2 ? QByteArray() : recordOf(n);
    }
    std::unique_ptr<recordbook::Form1> form;
    Scenario deletion{
        "ГруппаМенежмент",
        {"ГруппаМенежмент", "ГруппаМенежмент.tmp"},
        records,
        withoutSecond,
        [&] {
            form.reset();
            rt::files().abandonAll();
            writeFile("ГруппаМенежмент", records);
            writeFile("ГруппаМенежмент.tmp", "left by a deletion that was killed");
            form = std::make_unique<recordbook::Form1>();
            form->show();
            clickButton(form.get(), "Command1", 1);
        },
        [&] {
            dialogs_.answerMessages({rt::kYes});
            clickButton(form.get(), "Command1", 4);
        },
    };
    failEachStepInTurn(deletion);
}

TEST_F(FailureInjection, HelpEditSave) {
    const QByteArray old = rt::cp1251::encode(QStringLiteral("Старая справка\r\n").repeated(9000));
    const QString edited = QStringLiteral("Новая справка, строка первая\nи вторая").repeated(3000);
    std::unique_ptr<helpedit::Form1> form;
    Scenario save{
        "help.txt",
        {"help.txt"},
        old,
        rt::cp1251::encode(QString(edited).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) +
                           QStringLiteral("\r\n")),
        [&] {
            form.reset();
            rt::files().abandonAll();
            writeFile("help.txt", old);
            form = std::make_unique<helpedit::Form1>();
            form->show();
            form->findChild<QTextEdit*>("RichTextBox1")->setPlainText(edited);
        },
        [&] { QTest::mouseClick(form->findChild<QPushButton*>("Command1"), Qt::LeftButton); },
    };
    failEachStepInTurn(save);
}

// A temporary file left by an earlier run is there too, so that its removal is a step as well.
TEST_F(FailureInjection, SpaceSqueeze) {
    QByteArray text;
    QByteArray squeezed;
    for (int word = 0; text.size() < 1'200'000; ++word) {
        QByteArray spelled = QByteArray::number(word);
        int spaces = word % 7 * 11;
        text += spelled + QByteArray(spaces, ' ');
        squeezed += spelled + (spaces > 0 ? " " : "");
    }
    ASSERT_GT(squeezed.size(), 2 * rt::BufferedFile::kBufferSize);
    Scenario squeeze{
        "Game.txt",
        {"Game.txt", "gametemp.txt"},
        text,
        squeezed,
        [&] {
            writeFile("Game.txt", text);
            writeFile("gametemp.txt", "left by a run that was killed");
        },
        [] { runStartUp<spacesqueeze::Form1>(); },
    };
    failEachStepInTurn(squeeze);
}

}  // namespace
}  // namespace reliability
