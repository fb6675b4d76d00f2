// SIGTERM, as a session sends it at logout, ends a running program as its close box does.
#include "rt/dialogs.h"
#include "rt/form.h"
#include "rt/program.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

// Records what happens to it, in order.
class Window : public rt::Form {
  public:
    explicit Window(std::vector<QString>& events) : events_(events) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        events_.push_back("closed");
        rt::Form::closeEvent(event);
    }

  private:
    std::vector<QString>& events_;
};

sighandler_t terminateDisposition() {
    struct sigaction action {};
    sigaction(SIGTERM, nullptr, &action);
    return action.sa_handler;
}

TEST(Termination, ClosesTheWindowAndEndsWithStatusZero) {
    std::vector<QString> events;
    const int status = rt::runWindow([&] {
        auto window = std::make_unique<Window>(events);
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        return window;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(events, std::vector<QString>{"closed"});
    EXPECT_EQ(terminateDisposition(), SIG_DFL);
}

TEST(Termination, AnswersAnOpenBoxAsEscapeDoesFirst) {
    std::vector<QString> events;
    const int status = rt::runWindow([&] {
        auto window = std::make_unique<Window>(events);
        QTimer::singleShot(0, window.get(), [&events] {
            QTimer::singleShot(0, [] { std::raise(SIGTERM); });
            const int answer = rt::msgBox("Удалить запись?", rt::kYesNo + rt::kCritical);
            events.push_back(answer == rt::kNo ? "answered No" : "answered Yes");
        });
        return window;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(events, (std::vector<QString>{"answered No", "closed"}));
}

// A window that would lose typing asks before it closes, but not while SIGTERM ends the program:
// that answers No, as today, also where the question was up when SIGTERM came (Escape answers
// it with Cancel, then the window closes without asking again).
TEST(Termination, AsksNothingAndLosesTheTypingAsNoDoes) {
    class Typed : public Window {
      public:
        using Window::Window;

      protected:
        void closeEvent(QCloseEvent* event) override {
            if (!rt::maybeSave([] { ADD_FAILURE() << "saved"; })) {
                event->ignore();
                return;
            }
            Window::closeEvent(event);
        }
    };
    for (const bool questionUp : {false, true}) {
        SCOPED_TRACE(questionUp ? "the question up" : "no box up");
        std::vector<QString> events;
        // A question asked while the program ends would wait for ever.
        QTimer stuck;
        stuck.callOnTimeout([] { QCoreApplication::exit(99); });
        stuck.start(10'000);
        const int status = rt::runWindow([&] {
            auto window = std::make_unique<Typed>(events);
            QTimer::singleShot(0, window.get(), [&events, questionUp, w = window.get()] {
                QTimer::singleShot(0, [] { std::raise(SIGTERM); });
                if (questionUp && !w->close()) {
                    events.push_back("kept");
                }
            });
            return window;
        });
        EXPECT_EQ(status, 0);
        const std::vector<QString> expected =
            questionUp ? std::vector<QString>{"kept", "closed"} : std::vector<QString>{"closed"};
        EXPECT_EQ(events, expected);
    }
}

}  // namespace
