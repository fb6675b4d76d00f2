#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace rt {

// Runs one event handler: a runtime error in it, or any other exception (see currentError), ends
// the program with the runtime's report, and whatever it wrote is in its files, and on disk,
// once it returns (FileTable::syncWritten): a power cut after a click loses nothing it stored.
void runHandler(const std::function<void()>& handler);

// The base of every program's window: a client area and controls laid out in twips (1440 to the
// inch), placed on the screen where the window system puts new windows. Its text is in a font of
// a fixed point size, so that captions keep fitting their controls at any DPI. Enter presses the
// focused button; Ctrl+Tab moves on from a control that takes Tab itself.
class Form : public QWidget {
    Q_OBJECT

  public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // The title ends at the first NUL of `title` (shownText), as a text box's text does. Hides
    // QWidget::setWindowTitle.
    void setWindowTitle(const QString& title);

    // Twips in pixels at this screen's logical DPI: 15 twips to a pixel at 96 DPI.
    [[nodiscard]] int twipsToPixelsX(int twips) const;
    [[nodiscard]] int twipsToPixelsY(int twips) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

    // Tells a screen reader user what a click did that the window shows only by changing (another
    // record, a file saved): the control with the focus says `message`, as its accessible
    // description, which it keeps until the focus leaves it. Nothing of it shows.
    void announce(const QString& message);

    void setClientSizeTwips(int width, int height);
    void placeTwips(QWidget* control, int left, int top, int width, int height);

    // A slot that calls `handler` on this window through runHandler.
    template <class Window, class... Args>
    auto guarded(void (Window::*handler)(Args...)) {
        auto* window = static_cast<Window*>(this);
        return
            [window, handler](Args... args) { runHandler([&] { (window->*handler)(args...); }); };
    }

  private:
    void takeBackAnnouncement();

    // The control that says the last announcement, and its own description before it.
    QPointer<QWidget> announcer_;
    QString announcerDescription_;
    QMetaObject::Connection focusWatch_;
};

}  // namespace rt
