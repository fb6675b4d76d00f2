/*
 * Compares a live Qt window with a Layout and turns the differences into a googletest result. The
 * checks collect what they find in a Faults, so one run can report several wrong controls.
 * Controls are matched by the name that nameOf gives them, so the layout and the window must
 * follow one naming scheme. Expected places come from twips and the DPI in the environment, not
 * from the window's own scale. The tab check sends key events and moves the focus, so it needs a
 * window that can become active.
 */
#include "window_checks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace window_tests {

namespace {

// The faults one check found, as its result.
class Faults {
  public:
    // Counts a fault and starts its line; the caller streams the wording into the returned stream.
    // One call is one fault, however much is streamed after it.
    std::ostream& add() {
        ++count_;
        return text_ << "\n  ";
    }
    [[nodiscard]] ::testing::AssertionResult result() const {
        if (count_ == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << count_ << " fault(s):" << text_.str();
    }

  private:
    int count_ = 0;
    std::ostringstream text_;
};

// The quotes make an empty text or a trailing space visible in a failure message.
std::string quoted(const QString& text) {
    return '"' + text.toStdString() + '"';
}

// Position, then size: a rectangle at 96,0 that is 89 wide and 33 high reads "96,0 89x33".
std::string shown(const QRect& rect) {
    std::ostringstream out;
    out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
    return out.str();
}

// Direct children only: the inner widgets of a list or text box, such as its viewport, must not
// count as controls of the window.
QList<QWidget*> controlsOf(QWidget& window) {
    return window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// Read from the environment and not asked of the window, so that a window scaled for the wrong DPI
// fails instead of being measured by its own mistake.
double expectedDpi() {
    const QByteArray dpi = qgetenv("FP_EXPECTED_DPI");
    return dpi.isEmpty() ? 96.0 : dpi.toDouble();
}

bool isOfKind(const QWidget* control, Kind kind) {
    switch (kind) {
        case Kind::Label:
            return qobject_cast<const QLabel*>(control) != nullptr;
        case Kind::TextBox:
            return qobject_cast<const QLineEdit*>(control) != nullptr;
        case Kind::Button:
            return qobject_cast<const QPushButton*>(control) != nullptr;
        // These two kinds pass unexamined; their text is not measured either, as textRoom has no
        // rectangle for such widgets.
        case Kind::List:
        case Kind::RichTextBox:
            return true;
    }
    return false;
}

QString textOf(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* box = qobject_cast<const QLineEdit*>(control)) {
        return box->text();
    }
    return {};
}

// Where a control draws its text, as its style lays it out.
std::optional<QRect> textRoom(QWidget* control) {
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        // The option is filled by hand because the button's own initStyleOption is protected. The
        // auto-default flag matters: a style may keep a margin for the default indicator, which
        // leaves less room for the caption.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->autoDefault()) {
            option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->contentsRect();
    }
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        QStyleOptionFrame option;
        option.initFrom(box);
        // initFrom does not set the line width. Left at 0, the frame would count as room for text.
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        return box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    }
    return std::nullopt;
}

}  // namespace

// Also takes null, so that the tab check can report a lost focus like any other stop.
QString nameOf(const QWidget* control) {
    if (control == nullptr) {
        return QStringLiteral("(no focus)");
    }
    // A button without an object name of its own is named by its group and its id there: id 2 in
    // the group "Command1" gives "Command1(2)". The const_cast is needed only because
    // QButtonGroup::id takes a non-const pointer.
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if (control->objectName().isEmpty() && button != nullptr && button->group() != nullptr) {
        return QStringLiteral("%1(%2)")
            .arg(button->group()->objectName())
            .arg(button->group()->id(const_cast<QAbstractButton*>(button)));
    }
    return control->objectName();
}

QWidget* controlNamed(QWidget& window, const QString& name) {
    for (QWidget* control : controlsOf(window)) {
        if (nameOf(control) == name) {
            return control;
        }
    }
    return nullptr;
}

::testing::AssertionResult liesWhereItsTwipsPutIt(QWidget& window, const Layout& layout) {
    Faults faults;
    const double ratio = window.devicePixelRatioF();
    const double pixelsPerTwip = expectedDpi() / 1440.0;
    // Left, top, width and height are each rounded on their own. At 96 DPI a twip is 1/15 pixel,
    // so a left of 1440 and a width of 1335 become 96 and 89; at 192 DPI they become 192 and 178.
    auto devicePixels = [&](const Place& p) {
        return QRect(qRound(p.left * pixelsPerTwip), qRound(p.top * pixelsPerTwip),
                     qRound(p.width * pixelsPerTwip), qRound(p.height * pixelsPerTwip));
    };
    const QSize client = devicePixels({0, 0, layout.width, layout.height}).size();
    // Qt gives sizes in logical pixels; the ratio turns them into the device pixels the layout is
    // converted to. With a ratio of 2, a width of 286 is compared as 572.
    const QSize size = window.size() * ratio;
    if (size != client) {
        faults.add() << "client area " << size.width() << 'x' << size.height() << ", not "
                     << client.width() << 'x' << client.height();
    }
    // The grabbed pixmap is measured in device pixels already, so it takes no ratio.
    if (window.grab().size() != client) {
        faults.add() << "drawn as " << window.grab().width() << 'x' << window.grab().height();
    }

    std::map<QString, QRect> placed;
    for (QWidget* control : controlsOf(window)) {
        const QRectF geometry = control->geometry();
        placed[nameOf(control)] =
            QRectF(geometry.topLeft() * ratio, geometry.size() * ratio).toRect();
    }
    for (const Control& control : layout.controls) {
        const QRect expected = devicePixels(control.place);
        auto found = placed.find(control.name);
        if (found == placed.end()) {
            faults.add() << control.name.toStdString() << " is missing";
        } else if (found->second != expected) {
            faults.add() << control.name.toStdString() << " at " << shown(found->second) << ", not "
                         << shown(expected);
        }
        // What the layout knows is taken out, wrong place or not, so that only controls it does
        // not list remain for the loop below.
        placed.erase(control.name);
    }
    for (const auto& [name, place] : placed) {
        faults.add() << "a control more: " << name.toStdString() << " at " << shown(place);
    }
    return faults.result();
}

::testing::AssertionResult showsItsTextsAndEachFits(QWidget& window, const Layout& layout) {
    Faults faults;
    for (const Control& expected : layout.controls) {
        QWidget* control = controlNamed(window, expected.name);
        const std::string name = expected.name.toStdString();
        if (control == nullptr) {
            faults.add() << name << " is missing";
            continue;
        }
        if (!isOfKind(control, expected.kind)) {
            faults.add() << name << " is a " << control->metaObject()->className();
            continue;
        }
        const std::optional<QRect> room = textRoom(control);
        if (!room) {
            continue;
        }
        const QString text = textOf(control);
        // A null expected text means program data: it is not compared, but it must still fit.
        if (!expected.text.isNull() && text != expected.text) {
            faults.add() << name << " says " << quoted(text) << ", not " << quoted(expected.text);
        }
        // No wrapping is asked for, so the needed width can exceed the room. TextShowMnemonic
        // keeps an "&" marker from counting as a drawn character.
        const QFontMetrics metrics = control->fontMetrics();
        const QRect needed =
            metrics.boundingRect(*room, Qt::AlignCenter | Qt::TextShowMnemonic, text);
        // At least one full line of the font, so that a box with no text in it must still be high
        // enough for one.
        const int height = std::max(needed.height(), metrics.height());
        if (needed.width() > room->width() || height > room->height()) {
            faults.add() << name << ": " << quoted(text) << " needs " << needed.width() << 'x'
                         << height << ", has " << room->width() << 'x' << room->height();
        }
    }
    return faults.result();
}

::testing::AssertionResult hasNoAccelerators(QWidget& window, const Layout& layout) {
    Faults faults;
    // Without this loop a window that lost its buttons would pass, having no caption to object to.
    for (const Control& expected : layout.controls) {
        if (expected.kind == Kind::Button &&
            qobject_cast<QAbstractButton*>(controlNamed(window, expected.name)) == nullptr) {
            faults.add() << "no button " << expected.name.toStdString();
        }
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->text().contains(u'&')) {
            faults.add() << nameOf(button).toStdString() << " says " << quoted(button->text());
        }
    }
    return faults.result();
}

::testing::AssertionResult tabVisitsTheControlsInOrder(QWidget& window, const Layout& layout) {
    Faults faults;
    // QApplication::focusWidget gives a widget only while one of the application's windows is
    // active, so without this wait the walk below could start from null.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        faults.add() << "the window never became active";
        return faults.result();
    }
    std::vector<QString> visited;
    QWidget* focus = QApplication::focusWidget();
    // Takes as many steps as the layout has stops, so the walk ends even if Tab circles among
    // fewer controls. An empty tab order presses no key.
    for (size_t step = 0; focus != nullptr && step < layout.tabOrder.size(); ++step) {
        visited.push_back(nameOf(focus));
        // A text box that takes Tab as a character lets Ctrl+Tab move on.
        auto* text = qobject_cast<QTextEdit*>(focus);
        const bool takesTab = text != nullptr && !text->tabChangesFocus();
        QTest::keyClick(focus, Qt::Key_Tab, takesTab ? Qt::ControlModifier : Qt::NoModifier);
        focus = QApplication::focusWidget();
    }
    if (visited != layout.tabOrder) {
        std::ostream& out = faults.add() << "Tab visits";
        for (const QString& name : visited) {
            out << ' ' << name.toStdString();
        }
    }
    // After the last step the focus must be back on the first stop. A passing check therefore
    // leaves the focus where it began and can be run again on the same window.
    if (!layout.tabOrder.empty() && nameOf(focus) != layout.tabOrder.front()) {
        faults.add() << "Tab goes on to " << nameOf(focus).toStdString() << ", not round to "
                     << layout.tabOrder.front().toStdString();
    }
    return faults.result();
}

}  // namespace window_tests
