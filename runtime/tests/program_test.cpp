#include "rt/program.h"
#include "rt/files.h"
#include "rt/form.h"
#include "rt/paths.h"
#include "rt/records.h"
#include "rt/sequential.h"
#include "rt/test_support.h"

#include <QTimer>

namespace {

class ProgramTest : public rt::testing::ProgramFolderTest {};

// A window whose creation event reads a file that is not there.
class MissingInputForm : public rt::Form {
  public:
    MissingInputForm() { rt::open(rt::programDirectory() + "\\help.txt", rt::Mode::Input, 1); }
};

TEST_F(ProgramTest, FailureAtStartUpIsReportedAndEndsWithItsNumber) {
    ::testing::internal::CaptureStderr();
    int status = rt::runForm<MissingInputForm>();
    std::string err = ::testing::internal::GetCapturedStderr();
    QString expected = QStringLiteral("Ошибка 53: Файл не найден: ") + pathOf("help.txt");
    EXPECT_EQ(status, 53);
    EXPECT_EQ(dialogs_.reports(), std::vector<QString>{expected});
    EXPECT_EQ(QString::fromStdString(err), rt::programName() + ": " + expected + "\n");
}

// A window whose one event fails after writing half of its output.
class FailingHandlerForm : public rt::Form {
  public:
    explicit FailingHandlerForm(QString path) : path_(std::move(path)) {
        QTimer::singleShot(0, this, guarded(&FailingHandlerForm::Handler));
    }
    void Handler() {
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
    ::testing::internal::CaptureStderr();
    int status = rt::runForm<FailingHandlerWindow>();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 55);
    ASSERT_EQ(dialogs_.reports().size(), 1u);
    EXPECT_TRUE(dialogs_.reports()[0].startsWith(QStringLiteral("Ошибка 55: Файл уже открыт")));
    EXPECT_EQ(bytesOf("data"), QByteArray("old"));
    EXPECT_EQ(fileNames(), QStringList{"data"});
    EXPECT_EQ(rt::freeFile(), 1);
}

TEST_F(ProgramTest, HandlersLeaveTheirWritesInTheFile) {
    rt::open(pathOf("r"), rt::Mode::Random, 1, 3);
    rt::runHandler([] { rt::putRecord(1, 1, "abc"); });
    EXPECT_EQ(bytesOf("r"), QByteArray("abc"));
    EXPECT_TRUE(dialogs_.reports().empty());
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
}

}  // namespace
