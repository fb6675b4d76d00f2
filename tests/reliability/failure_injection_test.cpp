// Every file step of a deletion, a save, a squeeze and a new roster made to fail in turn, as a
// full or failing disk would: each failure ends the program with the runtime's report of the
// error, the data file holds its old content or the whole new one, nothing half written stays
// behind, and the next run succeeds. Each program is tried on a large file, whose reads and
// writes cross buffer windows, and on a small one that fits in one.
#include "program_fixture.h"

#include "helpedit/form1.h"
#include "recordbook/form1.h"
#include "rostermake/form1.h"
#include "spacesqueeze/form1.h"

#include "rt/codepage.h"
#include "rt/detail/files/buffered_file.h"
#include "rt/detail/files/syscalls.h"
#include "rt/detail/statements/file_table.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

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
        case Op::Link:
            return "link";
        case Op::Remove:
            return "remove";
        case Op::Truncate:
            return "truncate";
        case Op::Lock:
            return "lock";
        case Op::Chown:
            return "chown";
        case Op::Chmod:
            return "chmod";
        case Op::Attribute:
            return "extended attribute";
        case Op::SyncFolder:
            return "folder sync";
    }
    return "?";
}

// The system errors the steps fail with, one after the other, and the number each report gives.
struct SystemError {
    int errnoValue;
    int number;
};
constexpr SystemError kErrors[] = {{EIO, 57}, {ENOSPC, 61}, {EACCES, 70}};

// One program's file work, with the content its data file has before and after it.
struct Scenario {
    const char* name;
    QString dataFile;
    QStringList ownFiles;
    QByteArray before;
    QByteArray after;
    // Sets up the files and the program up to the step under test.
    std::function<void()> prepare;
    // The step: its file operations are the ones failed in turn. A whole run of a program gives
    // its exit status.
    std::function<std::optional<int>()> act;
    // The program's scratch file beside the data file, and what `prepare` left there as an
    // earlier run's (none where null). After a failure only that earlier one may stay, as it was:
    // the failed run's own is removed, to give back its space.
    QString copyFile = QString();
    QByteArray preparedCopy = QByteArray();
    // What the file system refuses throughout, where it refuses something.
    rt::sys::FaultHook refusing = {};
};

QByteArray recordOf(int n) {
    return rt::cp1251::encode(QStringLiteral("Студент %1").arg(n).leftJustified(20) +
                              QString::number(n % 5 + 1).leftJustified(3));
}

class FailureInjection : public rt::testing::ProgramFolderTest {
  protected:
    // Runs the step once without a failure, counting its operations of each kind. Every rename
    // in it, and every new name that no rename follows, must be followed at once by the sync of
    // the folder it named into, so that no power cut brings the old file back.
    std::map<Op, int> countOperations(const Scenario& scenario) {
        scenario.prepare();
        const size_t reportsBefore = dialogs_.reports().size();
        std::map<Op, int> counts;
        QString namedInto;
        Op naming = Op::Rename;
        rt::sys::setFaultHook([&](Op op, const QString& path) {
            ++counts[op];
            if (!namedInto.isEmpty() && !(naming == Op::Link && op == Op::Rename)) {
                EXPECT_EQ(op, Op::SyncFolder)
                    << "after naming a file in " << namedInto.toStdString();
                EXPECT_EQ(path, namedInto);
            }
            const bool names = op == Op::Rename || op == Op::Link;
            namedInto = names ? QFileInfo(path).absolutePath() : QString();
            naming = op;
            return scenario.refusing ? scenario.refusing(op, path) : 0;
        });
        struct stat before {};
        ::stat(QFile::encodeName(pathOf(scenario.dataFile)).constData(), &before);
        const std::optional<int> status = scenario.act();
        rt::sys::setFaultHook({});
        struct stat after {};
        ::stat(QFile::encodeName(pathOf(scenario.dataFile)).constData(), &after);
        EXPECT_EQ(after.st_ino == before.st_ino, bool(scenario.refusing))
            << "the data file was not rewritten in place, or not replaced";
        EXPECT_TRUE(namedInto.isEmpty()) << "no sync after the last new name";
        EXPECT_GT(counts[Op::Rename] + counts[Op::Link], 0);
        EXPECT_EQ(dialogs_.reports().size(), reportsBefore);
        EXPECT_EQ(status.value_or(0), 0);
        EXPECT_EQ(bytesOf(scenario.dataFile), scenario.after);
        EXPECT_EQ(fileNames(), QStringList{scenario.dataFile});
        return counts;
    }

    // Fails the k-th operation of each kind in turn, for every k that the step reaches.
    void failEachStepInTurn(const Scenario& scenario) {
        SCOPED_TRACE(scenario.name);
        std::map<Op, int> counts = countOperations(scenario);
        EXPECT_GT(counts[Op::Write], 0) << "the step writes nothing";
        size_t step = 0;
        for (const auto& [op, count] : counts) {
            for (int k = 1; k <= count; ++k) {
                const SystemError error = kErrors[step++ % std::size(kErrors)];
                SCOPED_TRACE(testing::Message() << "failing " << nameOf(op) << " " << k << " of "
                                                << count << " with errno " << error.errnoValue);
                scenario.prepare();
                const size_t reportsBefore = dialogs_.reports().size();
                std::optional<int> status;
                {
                    rt::testing::FailNth failing(op, k, error.errnoValue, scenario.refusing);
                    rt::testing::CapturedStderr quiet;
                    status = scenario.act();
                    // The program stops at the failure, and a write that failed is given up; a
                    // scratch file made in the run is removed, and a rewrite in place puts the old
                    // content back.
                    if (op == Op::Remove || scenario.refusing) {
                        EXPECT_GE(failing.seen(), k);
                    } else {
                        EXPECT_EQ(failing.seen(), k) << "the program went on";
                    }
                }
                // A whole run ends with its files dropped; after a click, the program's end drops
                // them.
                if (status) {
                    EXPECT_EQ(rt::freeFile(), 1) << "the run left a file open";
                }
                rt::files().abandonAll();
                checkFailedRun(scenario, reportsBefore, error, status);

                // The next run, from whatever was left, succeeds.
                scenario.prepare();
                rt::sys::setFaultHook(scenario.refusing);
                EXPECT_EQ(scenario.act().value_or(0), 0);
                rt::sys::setFaultHook({});
                EXPECT_EQ(dialogs_.reports().size(), reportsBefore + 1);
                EXPECT_EQ(bytesOf(scenario.dataFile), scenario.after);
                EXPECT_EQ(fileNames(), QStringList{scenario.dataFile});
            }
        }
    }

    // The same step on a data file that no new file can take the place of (its mode refused, as
    // another user's file cannot be given back to its owner), so that it is rewritten in place.
    void failEachStepInTurnInPlace(Scenario scenario) {
        SCOPED_TRACE("rewritten in place");
        const QByteArray data = QFile::encodeName(pathOf(scenario.dataFile));
        scenario.prepare = [prepare = scenario.prepare, data] {
            prepare();
            ASSERT_EQ(::chmod(data.constData(), 0604), 0);
        };
        scenario.refusing = [](Op op, const QString&) { return op == Op::Chmod ? EPERM : 0; };
        failEachStepInTurn(scenario);
    }

    // Deletes the second of `count` records; with a copy left by an earlier deletion that was
    // killed, whose removal is a step as well, when `staleCopy` is not null.
    Scenario deletion(const char* name, int count, const QByteArray& staleCopy,
                      std::unique_ptr<recordbook::Form1>& form) {
        QByteArray records;
        QByteArray withoutSecond;
        for (int n = 1; n <= count; ++n) {
            records += recordOf(n);
            withoutSecond += n == 2 ? QByteArray() : recordOf(n);
        }
        return {
            name,
            "ГруппаМенежмент",
            {"ГруппаМенежмент", "ГруппаМенежмент.tmp"},
            records,
            withoutSecond,
            [this, &form, records, staleCopy] {
                form.reset();
                rt::files().abandonAll();
                writeFile("ГруппаМенежмент", records);
                if (!staleCopy.isNull()) {
                    writeFile("ГруппаМенежмент.tmp", staleCopy);
                }
                form = std::make_unique<recordbook::Form1>();
                form->show();
                clickButton(form.get(), "Command1", 1);
            },
            [this, &form]() -> std::optional<int> {
                dialogs_.answerMessages({rt::kYes});
                clickButton(form.get(), "Command1", 4);
                return std::nullopt;
            },
            "ГруппаМенежмент.tmp",
            staleCopy,
        };
    }

  private:
    void checkFailedRun(const Scenario& scenario, size_t reportsBefore, SystemError error,
                        std::optional<int> status) {
        const std::vector<QString> reports = dialogs_.reports();
        const QString report = QStringLiteral("Ошибка %1: ").arg(error.number);
        if (reports.size() != reportsBefore + 1) {
            ADD_FAILURE() << "no report of the failure";
        } else {
            // It names the program's own file that failed: never a folder, nor a copy made to
            // replace a file.
            const QString& shown = reports.back();
            EXPECT_TRUE(shown.startsWith(report)) << shown.toStdString();
            EXPECT_TRUE(std::any_of(
                scenario.ownFiles.begin(), scenario.ownFiles.end(),
                [&](const QString& name) { return shown.endsWith(": " + pathOf(name)); }))
                << shown.toStdString();
        }
        if (status) {
            EXPECT_EQ(*status, error.number);
        }
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(window->isVisible()) << "a window stays after the report";
        }
        const QByteArray left = bytesOf(scenario.dataFile);
        EXPECT_TRUE(left == scenario.before || left == scenario.after)
            << left.size() << " bytes, neither the old " << scenario.before.size()
            << " nor the new " << scenario.after.size();
        for (const QString& name : fileNames()) {
            EXPECT_TRUE(scenario.ownFiles.contains(name)) << "left behind: " << name.toStdString();
        }
        if (!scenario.copyFile.isEmpty() && exists(scenario.copyFile)) {
            const QByteArray copy = bytesOf(scenario.copyFile);
            EXPECT_TRUE(!scenario.preparedCopy.isNull() && copy == scenario.preparedCopy)
                << "a scratch file of " << copy.size() << " bytes left behind";
        }
    }
};

TEST_F(FailureInjection, RecordBookDeletion) {
    std::unique_ptr<recordbook::Form1> form;
    failEachStepInTurn(deletion("6000 records and a stale copy", 6000,
                                "left by a deletion that was killed", form));
    failEachStepInTurn(deletion("3 records", 3, QByteArray(), form));
    failEachStepInTurnInPlace(deletion("3 records", 3, QByteArray(), form));
}

TEST_F(FailureInjection, HelpEditSave) {
    struct Text {
        const char* name;
        QByteArray old;
        QString edited;
    };
    const Text texts[] = {
        {"a long text", rt::cp1251::encode(QStringLiteral("Старая справка\r\n").repeated(9000)),
         QStringLiteral("Новая справка, строка первая\nи вторая").repeated(3000)},
        {"a short one", rt::cp1251::encode(QStringLiteral("Старая справка\r\n")),
         QString(10, u'ж')},
    };
    std::unique_ptr<helpedit::Form1> form;
    for (const Text& text : texts) {
        const Scenario save{
            text.name,
            "help.txt",
            {"help.txt"},
            text.old,
            rt::cp1251::encode(QString(text.edited).replace(u'\n', QStringLiteral("\r\n")) +
                               QStringLiteral("\r\n")),
            [&] {
                form.reset();
                rt::files().abandonAll();
                writeFile("help.txt", text.old);
                form = std::make_unique<helpedit::Form1>();
                form->show();
                form->findChild<QTextEdit*>("RichTextBox1")->setPlainText(text.edited);
            },
            [&form]() -> std::optional<int> {
                QTest::mouseClick(form->findChild<QPushButton*>("Command1"), Qt::LeftButton);
                return std::nullopt;
            },
        };
        failEachStepInTurn(save);
        if (&text == &texts[1]) {
            failEachStepInTurnInPlace(save);
        }
    }
}

// A temporary file left by an earlier run is there too, so that its removal is a step as well.
TEST_F(FailureInjection, SpaceSqueeze) {
    const QByteArray kLeftByAKilledRun = "left by a run that was killed";
    QByteArray text;
    QByteArray squeezed;
    for (int word = 0; text.size() < 1'200'000; ++word) {
        QByteArray spelled = QByteArray::number(word);
        int spaces = word % 7 * 11;
        text += spelled + QByteArray(spaces, ' ');
        squeezed += spelled + (spaces > 0 ? " " : "");
    }
    EXPECT_GT(squeezed.size(), 2 * rt::BufferedFile::kBufferSize);
    struct Game {
        const char* name;
        QByteArray text;
        QByteArray squeezed;
    };
    const Game games[] = {{"a long text", text, squeezed},
                          {"a short one", "old  text", "old text"}};
    for (const Game& game : games) {
        const Scenario squeeze{
            game.name,
            "Game.txt",
            {"Game.txt", "gametemp.txt"},
            game.text,
            game.squeezed,
            [&] {
                writeFile("Game.txt", game.text);
                writeFile("gametemp.txt", kLeftByAKilledRun);
            },
            [] { return std::optional<int>(runStartUp<spacesqueeze::Form1>()); },
            "gametemp.txt",
            kLeftByAKilledRun,
        };
        failEachStepInTurn(squeeze);
        if (&game == &games[1]) {
            failEachStepInTurnInPlace(squeeze);
        }
    }
}

QByteArray rosterOf(const QStringList& surnamesAndGrades) {
    QByteArray roster;
    for (qsizetype i = 0; i + 1 < surnamesAndGrades.size(); i += 2) {
        roster += rt::cp1251::encode(QStringLiteral("\"%1\",\"%2\"\r\n")
                                         .arg(surnamesAndGrades[i].leftJustified(20),
                                              surnamesAndGrades[i + 1].leftJustified(3)));
    }
    return roster;
}

// A new roster replaces the one of an earlier run; reading it back is a step as well.
TEST_F(FailureInjection, RosterMake) {
    const QStringList five{"Иванов", "5",         "Петрова", "4",       "Сидоров",
                           "3",      "Кузнецова", "5",       "Смирнов", "4"};
    const QByteArray earlier = rosterOf({"Новиков", "3", "Орлова", "5", "Зайцев", "4"});
    failEachStepInTurn({
        "five students over three",
        "ГруппаЭкономистов",
        {"ГруппаЭкономистов"},
        earlier,
        rosterOf(five),
        [&] {
            writeFile("ГруппаЭкономистов", earlier);
            for (const QString& answer : five) {
                dialogs_.answerInputs({answer});
            }
        },
        [] { return std::optional<int>(runStartUp<rostermake::Form1>()); },
    });
}

}  // namespace
}  // namespace reliability
