// What a screen reader hears from the programs' windows on a real X server (Xvfb), with Qt's own
// bridge to the accessibility bus at work: a text box's text told once as Tab reaches it, a list's
// current item after the list, and what a click changed, told with its text. The windows run in
// this process, driven with Qt's test helpers; Qt's accessibility events are heard as the bridge
// hears them, and what goes out on the bus is heard there.
//
// A window's platform is chosen once, as the application starts: so this test program starts a
// session of its own and runs itself again inside it.
#include "description_listener.h"
#include "session.h"

#include "packaging/windows/program_windows.h"

#include "rt/detail/statements/file_table.h"
#include "rt/test_support.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleEvent>
#include <QApplication>
#include <QButtonGroup>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Set in the run inside the session: the accessibility bus's address, or why there is none.
const char* const kBus = "FP_ACCESSIBILITY_BUS";
const char* const kMissing = "FP_SESSION_MISSING";

constexpr int kPatienceMs = 10'000;

struct Heard {
    QAccessible::Event type;
    const QObject* object;
    int child;
};

// Qt's accessibility events while it lives, heard in the bridge's place.
class HeardEvents {
  public:
    HeardEvents() : previous_(QAccessible::installUpdateHandler(&hear)) { listening() = this; }
    ~HeardEvents() {
        QAccessible::installUpdateHandler(previous_);
        listening() = nullptr;
    }
    HeardEvents(const HeardEvents&) = delete;
    HeardEvents& operator=(const HeardEvents&) = delete;

    [[nodiscard]] std::vector<Heard> of(const QObject* object, QAccessible::Event type) const {
        std::vector<Heard> events;
        std::copy_if(
            events_.begin(), events_.end(), std::back_inserter(events),
            [&](const Heard& heard) { return heard.object == object && heard.type == type; });
        return events;
    }

  private:
    static HeardEvents*& listening() {
        static HeardEvents* events = nullptr;
        return events;
    }
    static void hear(QAccessibleEvent* event) {
        listening()->events_.push_back({event->type(), event->object(), event->child()});
    }

    QAccessible::UpdateHandler previous_;
    std::vector<Heard> events_;
};

class ScreenReaderTest : public rt::testing::ProgramFolderTest {
  protected:
    ScreenReaderTest() : home_(qgetenv("HOME")) { qputenv("HOME", folder_.path().toLocal8Bit()); }
    ~ScreenReaderTest() override {
        window_.reset();
        qputenv("HOME", home_);
    }

    void SetUp() override {
        if (qEnvironmentVariableIsSet(kMissing)) {
            GTEST_SKIP() << qEnvironmentVariable(kMissing).toStdString();
        }
        // The bridge turns on once it has found the bus.
        const QDeadlineTimer deadline(kPatienceMs);
        while (!QAccessible::isActive() && !deadline.hasExpired()) {
            QTest::qWait(20);
        }
        ASSERT_TRUE(QAccessible::isActive()) << "Qt's bridge to the accessibility bus is off";
    }

    // The program's window with its files and answers, shown and active, as a user has it.
    QWidget& activeWindow(const QString& program) {
        window_.reset();
        rt::files().abandonAll();
        const auto& windows = desktop::programWindows();
        const auto found = std::find_if(windows.begin(), windows.end(),
                                        [&](const auto& window) { return window.name == program; });
        for (const auto& [name, bytes] : found->files) {
            writeFile(name, bytes);
        }
        for (const QString& answer : found->answers) {
            dialogs_.answerInputs({answer});
        }
        window_ = found->create();
        window_->show();
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        return *window_;
    }

    QAbstractButton* command(int index) const {
        return window_->findChild<QButtonGroup*>("Command1")->button(index);
    }

  private:
    QByteArray home_;
    std::unique_ptr<QWidget> window_;
};

// Tab selects the box's text as it takes the focus, and drops the selection as it leaves: told
// apart from the focus, either would be read as a change of the control left.
TEST_F(ScreenReaderTest, TabIntoATextBoxAndOutTellsNoSelectionApart) {
    QWidget& book = activeWindow("recordbook");
    auto* surname = book.findChild<QLineEdit*>("Text1");
    command(3)->setFocus();
    const HeardEvents heard;
    QTest::keyClick(command(3), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), surname);
    EXPECT_EQ(surname->selectedText(), "Абрамов");
    QTest::keyClick(surname, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), book.findChild<QLineEdit*>("Text2"));
    EXPECT_EQ(heard.of(surname, QAccessible::Focus).size(), 1U);
    EXPECT_TRUE(heard.of(surname, QAccessible::TextSelectionChanged).empty());
}

// A list that takes the focus has a current item, the first, whose focus is told after the
// list's own, so that the screen reader goes on from the list to the item.
TEST_F(ScreenReaderTest, AListTellsItsCurrentItemAfterItself) {
    for (const QString program : {"rostermake", "rosterview"}) {
        SCOPED_TRACE(program.toStdString());
        const HeardEvents heard;
        QWidget& window = activeWindow(program);
        auto* list = window.findChild<QListWidget*>("List1");
        ASSERT_EQ(QApplication::focusWidget(), list);
        const QDeadlineTimer deadline(kPatienceMs);
        while ((heard.of(list, QAccessible::Focus).empty() ||
                heard.of(list, QAccessible::Focus).back().child != 0) &&
               !deadline.hasExpired()) {
            QTest::qWait(20);
        }
        // Qt tells the item's focus, then the list's, then the item's again.
        const std::vector<Heard> focus = heard.of(list, QAccessible::Focus);
        const auto listItself = std::find_if(focus.rbegin(), focus.rend(),
                                             [](const Heard& event) { return event.child == -1; });
        ASSERT_NE(listItself, focus.rend()) << "the list's own focus";
        EXPECT_NE(listItself, focus.rbegin()) << "no item's focus after the list's";
        EXPECT_EQ(focus.back().child, 0);
        EXPECT_EQ(list->currentRow(), 0);
    }
}

// What a click changed goes out on the bus with its text, the only way Orca 43 speaks it; and no
// change of the description goes out without its text.
TEST_F(ScreenReaderTest, AClickTellsTheBusWhatItChangedWithTheText) {
    const desktop::DescriptionListener bus(qEnvironmentVariable(kBus));
    activeWindow("recordbook");
    command(1)->setFocus();
    QTest::keyClick(command(1), Qt::Key_Space);
    command(0)->setFocus();
    const QStringList expected{"Белова, 4, запись 2 из 3", "", "Абрамов, 5, запись 1 из 3"};
    QTest::keyClick(command(0), Qt::Key_Space);
    const QDeadlineTimer deadline(kPatienceMs);
    while (bus.descriptions.size() < expected.size() && !deadline.hasExpired()) {
        QTest::qWait(20);
    }
    EXPECT_EQ(bus.descriptions, expected);
}

}  // namespace

// Outside a session it makes one and runs itself in it, handing on its arguments and its status.
// Listing the tests, as the build does to discover them, needs neither a session nor an
// application object.
int main(int argc, char** argv) {
    const QStringList arguments = [&] {
        QStringList all;
        for (int i = 1; i < argc; ++i) {
            all << QString::fromLocal8Bit(argv[i]);
        }
        return all;
    }();
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (!qEnvironmentVariableIsSet(kBus) && !qEnvironmentVariableIsSet(kMissing)) {
        const QCoreApplication core(argc, argv);
        const desktop::Session session(desktop::DisplayServer::Xvfb);
        QProcessEnvironment environment = session.environment();
        if (session.missing().isEmpty()) {
            environment.insert(kBus, session.accessibilityBus());
        } else {
            environment = QProcessEnvironment::systemEnvironment();
            environment.insert(kMissing, session.missing());
        }
        QProcess inside;
        inside.setProcessEnvironment(environment);
        inside.setProcessChannelMode(QProcess::ForwardedChannels);
        inside.setStandardInputFile(QProcess::nullDevice());
        inside.start(QCoreApplication::applicationFilePath(), arguments);
        inside.waitForFinished(-1);
        return inside.exitStatus() == QProcess::NormalExit ? inside.exitCode() : 1;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
