#include "rt/detail/window/termination.h"

#include "rt/detail/statements/file_table.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

namespace rt {

namespace {

// The signal handler may only write to a pipe; the event loop reads it.
int terminationPipe[2] = {-1, -1};

bool ending = false;

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}

void closeWindows() {
    ending = true;
    // A box's own event loop must end before its window goes: the handler that opened it goes on.
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->close();
    }
    if (QApplication::activeModalWidget() != nullptr || QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(0, &closeWindows);
        return;
    }
    QApplication::closeAllWindows();
}

}  // namespace

bool terminating() {
    return ending;
}

ClosingOnTerminate::ClosingOnTerminate() {
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(terminationPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(terminationPipe[0], bytes, sizeof bytes) > 0) {
        }
        closeWindows();
    });
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previous_);
}

ClosingOnTerminate::~ClosingOnTerminate() {
    if (!notifier_) {
        return;
    }
    ::sigaction(SIGTERM, &previous_, nullptr);
    notifier_.reset();
    ::close(terminationPipe[0]);
    ::close(terminationPipe[1]);
    terminationPipe[0] = terminationPipe[1] = -1;
    ending = false;
}

namespace {

void onSignalBeforeShow(int signal) {
    files().created().removeEmpty();
    // The signal's own end of the program, once this handler returns.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
}

}  // namespace

RemovingMadeFilesOnSignal::RemovingMadeFilesOnSignal() {
    struct sigaction action {};
    action.sa_handler = onSignalBeforeShow;
    sigemptyset(&action.sa_mask);
    for (int signal : CreatedFiles::kEndingSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (size_t i = 0; i < std::size(CreatedFiles::kEndingSignals); ++i) {
        ::sigaction(CreatedFiles::kEndingSignals[i], nullptr, &previous_[i]);
        // A signal ignored (as nohup ignores SIGHUP) stays ignored.
        if (previous_[i].sa_handler != SIG_IGN) {
            ::sigaction(CreatedFiles::kEndingSignals[i], &action, nullptr);
        }
    }
}

RemovingMadeFilesOnSignal::~RemovingMadeFilesOnSignal() {
    for (size_t i = 0; i < std::size(CreatedFiles::kEndingSignals); ++i) {
        ::sigaction(CreatedFiles::kEndingSignals[i], &previous_[i], nullptr);
    }
}

}  // namespace rt
