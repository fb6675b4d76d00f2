// A folder whose name is not UTF-8, as one unpacked from an old Windows-1251 or CP866 archive is
// named: every program keeps its files there, in the C locale as in a UTF-8 one, and a report
// shows each such byte as an escape.
#include "real_programs.h"

#include "rt/codepage.h"

#include <QFile>

#include <cstdlib>
#include <optional>

namespace reliability {
namespace {

// 0xFF, "Программы" in Windows-1251 and "Игры" in CP866: no UTF-8 reads any of them.
const QByteArray kFolderName = "old\xFF \xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB \x88\xA3\xE0\xEB";
const QString kFolderShown =
    QStringLiteral("old\\xFF \\xCF\\xF0\\xEE\\xE3\\xF0\\xE0\\xEC\\xEC\\xFB \\x88\\xA3\\xE0\\xEB");

QByteArray cp(const QString& text) {
    return rt::cp1251::encode(text);
}

// The environment variable `name` as given while it lives (none for a null value), and as before
// afterwards.
class SetVariable {
  public:
    SetVariable(const char* name, const QByteArray& value)
        : name_(name),
          previous_(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                    : std::nullopt) {
        set(value.isNull() ? std::nullopt : std::optional<QByteArray>(value));
    }
    ~SetVariable() { set(previous_); }
    SetVariable(const SetVariable&) = delete;
    SetVariable& operator=(const SetVariable&) = delete;

  private:
    void set(const std::optional<QByteArray>& value) {
        if (value) {
            ::setenv(name_, value->constData(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    const char* name_;
    std::optional<QByteArray> previous_;
};

// The programs run in such a folder, which is also their home, with LANG as the parameter gives
// it (null: unset, the C locale).
class ByteNamedFolder : public RealProgramsTest, public ::testing::WithParamInterface<QByteArray> {
  protected:
    void SetUp() override {
        realFolder_ = runInFolderNamed(kFolderName);
        home_.emplace("HOME", realFolder_);
        language_.emplace("LANG", GetParam());
    }

    // Runs a program whose work is done by the time its window shows, and closes it.
    void runToItsWindow(const QString& program) {
        SCOPED_TRACE(program.toStdString());
        auto child = start(program);
        waitUntil([&] {
            return !child->running() || windowShown(*child) ||
                   !child->waitForReport(std::chrono::milliseconds(0)).isEmpty();
        });
        if (!windowShown(*child)) {
            ADD_FAILURE() << "no window: " << child->errors().toStdString();
            return;
        }
        child->terminate();
        EXPECT_EQ(child->waitForExit(), 0) << child->errors().toStdString();
    }

    QByteArray realFolder_;

  private:
    SetVariable wholeLocale_{"LC_ALL", QByteArray()};
    SetVariable characters_{"LC_CTYPE", QByteArray()};
    std::optional<SetVariable> home_;
    std::optional<SetVariable> language_;
};

TEST_P(ByteNamedFolder, EveryProgramKeepsItsFilesThere) {
    put("Game.txt", "a   b");
    put("help.txt", cp("Справка\r\n"));
    const QByteArray records = cp("Иванов              5  Петров              4  ");
    put("ГруппаМенежмент", records);

    for (const char* program : {"spacesqueeze", "writedemo", "printdemo", "recordbook"}) {
        runToItsWindow(program);
    }
    EXPECT_EQ(bytesOf("Game.txt"), QByteArray("a b"));
    EXPECT_FALSE(QFile::exists(pathOf("gametemp.txt")));
    EXPECT_EQ(bytesOf("ЕщеПример").size(), 59);
    EXPECT_EQ(bytesOf("Новый").size(), 42);
    EXPECT_EQ(bytesOf("ГруппаМенежмент"), records);

    // Where a person answers boxes or clicks, a script does, in the same folder.
    auto making = startScripted("rostermake");
    for (const char* answer :
         {"Иванов", "5", "Петров", "4", "Сидоров", "3", "Орлов", "5", "Зайцев", "4"}) {
        ASSERT_TRUE(making->nextLine().startsWith("input ")) << making->errors().toStdString();
        making->send(answer);
    }
    ASSERT_EQ(making->nextLine(), "shown") << making->errors().toStdString();
    making->send("close");
    EXPECT_EQ(making->waitForExit(), 0) << making->errors().toStdString();

    auto adding = startScripted("rosteradd");
    for (const char* answer : {"Новиков", "3", "Орлова", "5", "Зайцева", "4"}) {
        ASSERT_TRUE(adding->nextLine().startsWith("input ")) << adding->errors().toStdString();
        adding->send(answer);
    }
    ASSERT_EQ(adding->nextLine(), "shown") << adding->errors().toStdString();
    adding->send("close");
    EXPECT_EQ(adding->waitForExit(), 0) << adding->errors().toStdString();
    runToItsWindow("rosterview");
    EXPECT_EQ(bytesOf("ГруппаЭкономистов").size(), 8 * 30);

    auto saving = startScripted("helpedit");
    ASSERT_EQ(saving->nextLine(), "shown") << saving->errors().toStdString();
    saving->send("click Command1");
    saving->send("close");
    EXPECT_EQ(saving->waitForExit(), 0) << saving->errors().toStdString();
    EXPECT_EQ(bytesOf("help.txt"), cp("Справка\r\n\r\n"));

    auto deleting = startScripted("recordbook");
    ASSERT_EQ(deleting->nextLine(), "shown") << deleting->errors().toStdString();
    deleting->send("click Command1 4");
    ASSERT_EQ(deleting->nextLine(), "message Удалить запись?");
    deleting->send("6");
    deleting->send("close");
    EXPECT_EQ(deleting->waitForExit(), 0) << deleting->errors().toStdString();
    EXPECT_EQ(bytesOf("ГруппаМенежмент"), records.mid(23));
    EXPECT_FALSE(QFile::exists(pathOf("ГруппаМенежмент.tmp")));
}

TEST_P(ByteNamedFolder, AReportShowsItsBytesAsEscapes) {
    auto child = start("helpedit");
    EXPECT_EQ(
        child->waitForReport(),
        QStringLiteral("helpedit: Ошибка 53: Файл не найден: %1/%2/help.txt")
            .arg(QFile::decodeName(realFolder_.left(realFolder_.lastIndexOf('/'))), kFolderShown));
}

INSTANTIATE_TEST_SUITE_P(Locales, ByteNamedFolder,
                         ::testing::Values(QByteArray(), QByteArray("C.UTF-8")),
                         [](const ::testing::TestParamInfo<QByteArray>& locale) {
                             return locale.param.isNull() ? std::string("C") : std::string("Utf8");
                         });

}  // namespace
}  // namespace reliability
