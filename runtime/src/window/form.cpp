#include "rt/form.h"

#include "rt/detail/files/syscalls.h"
#include "rt/detail/statements/file_table.h"
#include "rt/detail/window/current_error.h"
#include "rt/detail/window/form_accessible.h"
#include "rt/detail/window/text_box_accessible.h"
#include "rt/detail/window/told_description.h"
#include "rt/program.h"
#include "rt/text_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <cmath>

namespace rt {

void runHandler(const std::function<void()>& handler) {
    try {
        // A failure in this event takes back the scratch files of this event only: never a file
        // that an earlier click stored into.
        files().beginEvent();
        handler();
        files().endEvent();
        sys::handlerReturned();
    } catch (...) {
        fail(currentError());
    }
}

Form::Form(QWidget* parent) : QWidget(parent) {
    installFormAccessibility();
    installTextBoxAccessibility();
    setWindowTitle(QStringLiteral("Form1"));
    // The twips layouts were drawn for an 8-point sans-serif face: points and twips both scale
    // with the DPI, the desktop's own font size does not.
    QFont face(QStringLiteral("DejaVu Sans"), 8);
    face.setStyleHint(QFont::SansSerif);
    setFont(face);
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (old != nullptr && old == announcer_) {
            takeBackAnnouncement();
        }
    });
}

// The focus moves as the controls go, after the members the watch reads have gone.
Form::~Form() {
    disconnect(focusWatch_);
}

void Form::announce(const QString& message) {
    QWidget* control = focusWidget() != nullptr ? focusWidget() : this;
    if (control != announcer_) {
        takeBackAnnouncement();
        announcer_ = control;
        announcerDescription_ = control->accessibleDescription();
    }
    setToldDescription(control, message);
}

void Form::takeBackAnnouncement() {
    if (announcer_ != nullptr) {
        setToldDescription(announcer_, announcerDescription_);
    }
    announcer_ = nullptr;
}

void Form::setWindowTitle(const QString& title) {
    QWidget::setWindowTitle(shownText(title));
}

void Form::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Outside a dialog a button leaves Enter to its window.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && modifiers == Qt::NoModifier && button != nullptr) {
        button->click();
        return;
    }
    // A text box that takes Tab as a character lets Ctrl+Tab and Ctrl+Shift+Tab move on.
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (tab && (modifiers & Qt::ControlModifier)) {
        focusNextPrevChild(key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return;
    }
    QWidget::keyPressEvent(event);
}

int Form::twipsToPixelsX(int twips) const {
    return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0));
}

int Form::twipsToPixelsY(int twips) const {
    return static_cast<int>(std::lround(twips * logicalDpiY() / 1440.0));
}

void Form::setClientSizeTwips(int width, int height) {
    resize(twipsToPixelsX(width), twipsToPixelsY(height));
}

void Form::placeTwips(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
                         twipsToPixelsY(height));
}

}  // namespace rt
