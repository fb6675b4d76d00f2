// The window checks themselves: each must fail on a real window broken in the way it looks for,
// or it would pass any window.
#include "window_checks.h"
#include "program_window_test.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <vector>

namespace window_tests {
namespace {

using Check = ::testing::AssertionResult (*)(QWidget&, const Layout&);

// Throws for an unknown name, which googletest reports as a failure of the test.
const desktop::ProgramWindow& programWindow(const QString& name) {
    for (const desktop::ProgramWindow& window : desktop::programWindows()) {
        if (window.name == name) {
            return window;
        }
    }
    throw std::out_of_range("no window " + name.toStdString());
}

// Finds a control by name and type together. A wrong name or type throws here, so a case cannot go
// on with a null pointer.
template <class Control>
Control& control(QWidget& window, const char* name) {
    auto* found = qobject_cast<Control*>(controlNamed(window, QString::fromUtf8(name)));
    if (found == nullptr) {
        throw std::out_of_range(std::string("no control ") + name);
    }
    return *found;
}

class WindowChecks : public ProgramWindowTest {};

// Each case runs its check twice on one window, before and after breakIt, so the second result can
// only be due to what breakIt changed. The change must therefore be one that the case's own check
// looks at.
TEST_F(WindowChecks, FailOnAWindowBrokenInTheWayTheyLookFor) {
    struct Case {
        const char* name;
        const char* program;
        std::function<void(QWidget&)> breakIt;
        Check check;
    };
    const std::vector<Case> cases = {
        {"a control a pixel off", "recordbook",
         [](QWidget& w) {
             // At a pixel ratio of 1 and 96 DPI, Text1 goes from 96,0 to 97,0: the comparison is
             // exact, with no tolerance.
             control<QLineEdit>(w, "Text1")
                 .move(control<QLineEdit>(w, "Text1").pos() + QPoint(1, 0));
         },
         liesWhereItsTwipsPutIt},
        {"a control a pixel short", "rostermake",
         [](QWidget& w) {
             // The check has already passed on this window and so found List1 by name; the pointer
             // is not null here.
             QWidget& list = *controlNamed(w, "List1");
             list.resize(list.width(), list.height() - 1);
         },
         liesWhereItsTwipsPutIt},
        {"the client area a pixel narrower", "recordbook",
         [](QWidget& w) { w.resize(w.width() - 1, w.height()); }, liesWhereItsTwipsPutIt},
        {"a control missing", "helpedit", [](QWidget& w) { delete controlNamed(w, "Command1"); },
         liesWhereItsTwipsPutIt},
        {"a control too many in an empty window", "rosteradd",
         [](QWidget& w) { (new QLabel(&w))->setObjectName("Label1"); }, liesWhereItsTwipsPutIt},
        {"another caption", "recordbook",
         [](QWidget& w) { control<QAbstractButton>(w, "Command1(1)").setText("Вперёд"); },
         showsItsTextsAndEachFits},
        {"a label's design-time text", "recordbook",
         [](QWidget& w) { control<QLabel>(w, "Label2").setText("Label2"); },
         showsItsTextsAndEachFits},
        {"a caption too long for its button", "helpedit",
         [](QWidget& w) {
             // This caption differs from the layout's "Сохранить" as well, so the check fails on
             // the wording even before the fit. The text box case below rests on the fit alone,
             // since the layout gives Text1 a null text.
             control<QAbstractButton>(w, "Command1").setText("Сохранить справку в файл");
         },
         showsItsTextsAndEachFits},
        {"a text too long for its box", "recordbook",
         [](QWidget& w) { control<QLineEdit>(w, "Text1").setText("Александровская-Кузн"); },
         showsItsTextsAndEachFits},
        {"an accelerator", "recordbook",
         [](QWidget& w) { control<QAbstractButton>(w, "Command1(0)").setText("&Назад"); },
         hasNoAccelerators},
        {"an accelerator on a lone button", "helpedit",
         [](QWidget& w) { control<QAbstractButton>(w, "Command1").setText("&Сохранить"); },
         hasNoAccelerators},
        {"two controls swapped in the tab order", "recordbook",
         [](QWidget& w) {
             // Each call puts its second control right after its first. The chain becomes
             // Command1(3), Text2, Text1, Command1(4), where the layout has Text1 before Text2;
             // the stops before and after stay as they were.
             QWidget::setTabOrder(controlNamed(w, "Command1(3)"), controlNamed(w, "Text2"));
             QWidget::setTabOrder(controlNamed(w, "Text2"), controlNamed(w, "Text1"));
             QWidget::setTabOrder(controlNamed(w, "Text1"), controlNamed(w, "Command1(4)"));
         },
         tabVisitsTheControlsInOrder},
        {"a control out of reach of Tab", "recordbook",
         [](QWidget& w) { controlNamed(w, "Text2")->setFocusPolicy(Qt::ClickFocus); },
         tabVisitsTheControlsInOrder},
        {"the focus starting elsewhere", "helpedit",
         [](QWidget& w) { controlNamed(w, "Command1")->setFocus(); }, tabVisitsTheControlsInOrder},
        {"a list out of reach of the keyboard", "rosterview",
         [](QWidget& w) {
             // The focus has to be cleared first, since a new policy does not take away a focus
             // already held. List1 is the only stop in this layout, so if it kept the focus the
             // check would find it there and pass.
             QWidget& list = *controlNamed(w, "List1");
             list.clearFocus();
             list.setFocusPolicy(Qt::NoFocus);
         },
         tabVisitsTheControlsInOrder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // open destroys the window of the case before, so damage does not carry over, and a
        // reference to that earlier window is dead from here on.
        QWidget& window = open(programWindow(c.program));
        const Layout& layout = layoutOf(c.program);
        // A check that already fails on the intact window would make the second result
        // meaningless, so this ends the whole test, while the EXPECT below lets the remaining
        // cases run.
        ASSERT_TRUE(c.check(window, layout)) << "fails on the window as it is";
        c.breakIt(window);
        EXPECT_FALSE(c.check(window, layout));
    }
}

}  // namespace
}  // namespace window_tests
