#include "cases.h"
#include "inputs.h"
#include "measure.h"
#include "paint_watch.h"
#include "plain_windows.h"

#include "helpedit/form1.h"

#include "rt/dialogs.h"
#include "rt/paths.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTextEdit>
#include <QTimer>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <type_traits>

// Keys typed into a help text: the time from a key press to the repaint of the box that shows
// it, and the processor time the window takes once typing has stopped.
namespace bench {

namespace {

constexpr int kKeys = 25;
constexpr int kIdleMilliseconds = 2000;

void expect(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

class NoBoxes final : public rt::Dialogs {
  public:
    int messageBox(const QString&, int) override { throw std::runtime_error("a message box"); }
    QString inputBox(const QString&, const QString&) override {
        throw std::runtime_error("an input box");
    }
    void report(const QString& text) override { throw std::runtime_error(text.toStdString()); }
};

// Runs the event loop until nothing is left to do at once.
void drainEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The window on show, its box focused, laid out to the end, the cursor in the middle of the text.
template <class Window>
class TypingWindow {
  public:
    explicit TypingWindow(const std::filesystem::path& folder) {
        rt::testing::setProgramDirectory(qtPath(folder));
        rt::testing::setDialogs(&boxes_);
        if constexpr (std::is_constructible_v<Window, QString>) {
            window_ = std::make_unique<Window>(qtPath(folder));
        } else {
            window_ = std::make_unique<Window>();
        }
        box_ = window_->template findChild<QTextEdit*>();
        expect(box_ != nullptr, "no text box");
        showUntilPainted(*window_);
        QApplication::setActiveWindow(window_.get());
        box_->setFocus();
        QTextCursor cursor(box_->document());
        cursor.setPosition(box_->document()->characterCount() / 2);
        box_->setTextCursor(cursor);
        box_->document()->documentLayout()->documentSize();
        box_->ensureCursorVisible();
        drainEvents();
        expect(QApplication::focusWidget() == box_, "the box has no focus");
    }
    ~TypingWindow() {
        window_.reset();
        rt::testing::setDialogs(nullptr);
        rt::testing::setProgramDirectory({});
    }
    TypingWindow(const TypingWindow&) = delete;
    TypingWindow& operator=(const TypingWindow&) = delete;

    // Seconds from the press of one letter to the end of the repaint that shows it.
    double typeOneKey() {
        drainEvents();
        PaintWatch watch;
        box_->viewport()->installEventFilter(&watch);
        const int before = box_->document()->characterCount();
        double seconds = secondsOf([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "ж");
            QCoreApplication::sendEvent(box_, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, "ж");
            QCoreApplication::sendEvent(box_, &release);
            QElapsedTimer waited;
            waited.start();
            while (!watch.painted) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                expect(waited.elapsed() < 60'000, "the key was never painted");
            }
        });
        box_->viewport()->removeEventFilter(&watch);
        expect(box_->document()->characterCount() == before + 1, "the key typed nothing");
        return seconds;
    }

  private:
    NoBoxes boxes_;
    std::unique_ptr<Window> window_;
    QTextEdit* box_ = nullptr;
};

template <class Window>
double keyToRepaint(const std::filesystem::path& folder) {
    TypingWindow<Window> window(folder);
    return medianOf(3, kKeys, [&] { return window.typeOneKey(); });
}

double processorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The processor time the window uses in the 2 s after the last of a few keys was painted.
double idleAfterTyping(const std::filesystem::path& folder) {
    TypingWindow<helpedit::Form1> window(folder);
    for (int key = 0; key < 5; ++key) {
        window.typeOneKey();
    }
    QEventLoop loop;
    QTimer::singleShot(kIdleMilliseconds, &loop, &QEventLoop::quit);
    double start = processorSeconds();
    loop.exec();
    return processorSeconds() - start;
}

}  // namespace

std::vector<ChildCase> typingCases() {
    return {
        {"keys-helpedit", true, &keyToRepaint<helpedit::Form1>},
        {"keys-plain", true, &keyToRepaint<PlainHelpEdit>},
        {"idle-helpedit", true, &idleAfterTyping},
    };
}

}  // namespace bench
