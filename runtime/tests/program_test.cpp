#include "rt/program.h"
#include "rt/files.h"
#include "rt/form.h"
#include "rt/paths.h"
#include "rt/records.h"
#include "rt/sequential.h"
#include "rt/test_support.h"

#include <QCoreApplication>
#include <QTimer>

#include <new>
#include <stdexcept>

namespace {

class ProgramTest : public rt::testing::ProgramFolderTest {};

// A window whose creation event reads a file that is not there.
class MissingInputForm : public rt::Form {
  public:
    MissingInputForm() { rt::open(rt::programDirectory() + "\\help.txt", rt::Mode::Input, 1); }
};

TEST_F(ProgramTest, FailureAtStartUpIsReportedAndEndsWithItsNumber) {
    rt::testing::CapturedStderr errors;
    int status = rt::runForm<MissingInputForm>();
    const QString err = errors.text();
    QString expected = QStringLiteral("Ошибка 53: Файл не найден: ") + pathOf("help.txt");
    EXPECT_EQ(status, 53);
    EXPECT_EQ(dialogs_.reports(), std::vector<QString>{expected});
    EXPECT_EQ(err, rt::programName() + ": " + expected + "\n");
}

// A window whose one event fails after writing half of its output.
class FailingHandlerForm : public rt::Form {
  public:
    explicit FailingHandlerForm(QString path) : path_(std::move(path)) {
        QTimer::singleShot(0, this, guarded(&FailingHandlerForm::handler));
    }
    void handler() {
        rt::open(path_, rt::Mode::Output, 1);
        rt::print(1, {"half"});
        rt::open(path_, rt::Mode::Input, 1);  // number 1 is in use
    }

  private:
    QString path_;
};

struct FailingHandlerWindow : FailingHandlerForm {
    FailingHandlerWindow() : FailingHandlerForm(rt::programDirectory() + "/data") {}
};

TEST_F(ProgramTest, FailureInAnEventEndsTheLoopAndAbandonsOutput) {
    writeFile("data", "old");
    int status = 0;
    {
        rt::testing::CapturedStderr quiet;
        status = rt::runForm<FailingHandlerWindow>();
    }
    EXPECT_EQ(status, 55);
    ASSERT_EQ(dialogs_.reports().size(), 1u);
    EXPECT_TRUE(dialogs_.reports()[0].startsWith(QStringLiteral("Ошибка 55: Файл уже открыт")));
    EXPECT_EQ(bytesOf("data"), QByteArray("old"));
    EXPECT_EQ(fileNames(), QStringList{"data"});
    EXPECT_EQ(rt::freeFile(), 1);
}

// A window whose start-up makes a file and whose click makes another and then fails.
class ScratchForm : public rt::Form {
  public:
    ScratchForm() {
        rt::open(rt::programDirectory() + "/kept", rt::Mode::Random, 1, 4);
        rt::putRecord(1, 1, "mine");
        QTimer::singleShot(0, this, guarded(&ScratchForm::click));
    }
    void click() {
        rt::open(rt::programDirectory() + "/scratch", rt::Mode::Binary, 2);
        rt::putByte(2, 1, 's');
        rt::close(2);
        rt::open(rt::programDirectory() + "/existing", rt::Mode::Binary, 2);
        rt::putByte(2, 1, 'x');
        rt::open(rt::programDirectory() + "/existing", rt::Mode::Input, 2);  // number 2 is in use
    }
};

// A failure gives back what its own event made, closed or not, and nothing else: not a file the
// start-up made and stored into, not a file that was there before.
TEST_F(ProgramTest, AFailureRemovesTheFilesItsEventMade) {
    writeFile("existing", "old");
    int status = 0;
    {
        rt::testing::CapturedStderr quiet;
        status = rt::runForm<ScratchForm>();
    }
    EXPECT_EQ(status, 55);
    EXPECT_EQ(fileNames(), (QStringList{"existing", "kept"}));
    EXPECT_EQ(bytesOf("kept"), QByteArray("mine"));
}

TEST_F(ProgramTest, HandlersLeaveTheirWritesInTheFile) {
    rt::open(pathOf("r"), rt::Mode::Random, 1, 3);
    rt::runHandler([] { rt::putRecord(1, 1, "abc"); });
    EXPECT_EQ(bytesOf("r"), QByteArray("abc"));
    EXPECT_TRUE(dialogs_.reports().empty());
}

// What a handler or a window's creation throws besides the runtime's errors.
const std::function<void()> kThrows[] = {
    [] { throw std::bad_alloc(); },
    [] { throw std::length_error("too long"); },
    [] { throw 3; },
};
const std::pair<int, const char*> kReported[] = {
    {7, "Ошибка 7: Недостаточно памяти"},
    {51, "Ошибка 51: Внутренняя ошибка: too long"},
    {51, "Ошибка 51: Внутренняя ошибка"},
};

std::function<void()> thrown;

struct ThrowingHandlerWindow : rt::Form {
    ThrowingHandlerWindow() {
        QTimer::singleShot(0, this, guarded(&ThrowingHandlerWindow::handler));
    }
    void handler() { thrown(); }
};

struct ThrowingWindow : rt::Form {
    ThrowingWindow() { thrown(); }
};

TEST_F(ProgramTest, AnyOtherExceptionEndsTheProgramWithAReport) {
    for (size_t i = 0; i < std::size(kThrows); ++i) {
        for (bool inHandler : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << kReported[i].second << (inHandler ? " in a handler" : ""));
            thrown = kThrows[i];
            size_t before = dialogs_.reports().size();
            int status = 0;
            {
                rt::testing::CapturedStderr quiet;
                status = inHandler ? rt::runForm<ThrowingHandlerWindow>()
                                   : rt::runForm<ThrowingWindow>();
            }
            EXPECT_EQ(status, kReported[i].first);
            ASSERT_EQ(dialogs_.reports().size(), before + 1);
            EXPECT_EQ(dialogs_.reports().back(), QString::fromUtf8(kReported[i].second));
        }
    }
}

// The report waits for a person; the program's files wait for nobody meanwhile.
class NoteWhatIsOpen final : public rt::Dialogs {
  public:
    int messageBox(const QString&, int) override { return rt::kOk; }
    QString inputBox(const QString&, const QString&) override { return QString(); }
    void report(const QString&) override { freeAtReport = rt::freeFile(); }
    qint16 freeAtReport = 0;
};

void holdThenFail() {
    rt::open(rt::programDirectory() + "/data", rt::Mode::Random, 1, 3);
    rt::close(2);
}

struct HoldingThenFailingWindow : rt::Form {
    HoldingThenFailingWindow() {
        QTimer::singleShot(0, this, guarded(&HoldingThenFailingWindow::handler));
    }
    void handler() { holdThenFail(); }
};

struct HoldingThenFailingAtStartUp : rt::Form {
    HoldingThenFailingAtStartUp() { holdThenFail(); }
};

TEST_F(ProgramTest, FilesAreLetGoBeforeTheReportShows) {
    for (bool inHandler : {true, false}) {
        SCOPED_TRACE(inHandler ? "in a handler" : "at start-up");
        NoteWhatIsOpen dialogs;
        rt::testing::setDialogs(&dialogs);
        int status = 0;
        {
            rt::testing::CapturedStderr quiet;
            status = inHandler ? rt::runForm<HoldingThenFailingWindow>()
                               : rt::runForm<HoldingThenFailingAtStartUp>();
        }
        rt::testing::setDialogs(&dialogs_);
        EXPECT_EQ(status, 52);
        EXPECT_EQ(dialogs.freeAtReport, 1);
    }
}

// A window that leaves its output open: the program's end closes it, so the output is in place.
struct LeavingOutputOpenWindow : rt::Form {
    LeavingOutputOpenWindow() {
        rt::open(rt::programDirectory() + "/data", rt::Mode::Output, 1);
        rt::print(1, {"new"});
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
};

TEST_F(ProgramTest, FilesLeftOpenAreClosedAtTheEnd) {
    writeFile("data", "old\r\n");
    EXPECT_EQ(rt::runForm<LeavingOutputOpenWindow>(), 0);
    EXPECT_EQ(bytesOf("data"), QByteArray("new\r\n"));
    EXPECT_EQ(rt::freeFile(), 1);
}

TEST(Form, TwipsAreFifteenToAPixelAt96Dpi) {
    struct Sized : rt::Form {
        Sized() { setClientSizeTwips(4290, 2010); }
    } form;
    if (form.logicalDpiX() != 96) {
        GTEST_SKIP() << "the screen is not at 96 DPI";
    }
    EXPECT_EQ(form.size(), QSize(286, 134));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form1"));
    // The face the layouts were drawn for, whatever the desktop's own.
    EXPECT_EQ(form.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(form.font().pointSize(), 8);
}

}  // namespace
