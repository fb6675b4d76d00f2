// SIGTERM, as a session sends it at logout, ends a running program as its close box does.
#include "rt/dialogs.h"
#include "rt/form.h"
#include "rt/program.h"

#include <QCloseEvent>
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

}  // namespace
