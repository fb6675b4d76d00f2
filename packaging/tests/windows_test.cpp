// Every program's window as a user first sees it, at 96 DPI and, when FP_EXPECTED_DPI says so,
// at 192 DPI: the controls where their twips put them, every caption as the program gives it and
// inside its control, every control in reach of the keyboard. Each property is checked in the
// windows that have what it looks at.
#include "program_window_test.h"
#include "window_checks.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace desktop {
void PrintTo(const ProgramWindow& program, std::ostream* out) {
    *out << program.name.toStdString();
}
}  // namespace desktop

namespace window_tests {
namespace {

std::vector<desktop::ProgramWindow> windowsWhose(const std::function<bool(const Layout&)>& has) {
    std::vector<desktop::ProgramWindow> windows;
    std::copy_if(desktop::programWindows().begin(), desktop::programWindows().end(),
                 std::back_inserter(windows), [&has](const desktop::ProgramWindow& window) {
                     return has(layoutOf(window.name));
                 });
    return windows;
}

std::string nameOfCase(const ::testing::TestParamInfo<desktop::ProgramWindow>& program) {
    return program.param.name.toStdString();
}

class WindowTest : public ProgramWindowTest,
                   public ::testing::WithParamInterface<desktop::ProgramWindow> {
  protected:
    WindowTest() : window_(open(GetParam())), layout_(layoutOf(GetParam().name)) {}

    QWidget& window_;
    const Layout& layout_;
};

using WindowPlaces = WindowTest;
using WindowTexts = WindowTest;
using WindowButtons = WindowTest;
using WindowKeyboard = WindowTest;

TEST_P(WindowPlaces, ControlsLieWhereTheirTwipsPutThem) {
    EXPECT_TRUE(dialogs_.reports().empty());
    EXPECT_TRUE(liesWhereItsTwipsPutIt(window_, layout_));
}

TEST_P(WindowTexts, EveryCaptionIsTheProgramsAndFitsItsControl) {
    EXPECT_TRUE(showsItsTextsAndEachFits(window_, layout_));
}

TEST_P(WindowButtons, CaptionsHaveNoAccelerators) {
    EXPECT_TRUE(hasNoAccelerators(window_, layout_));
}

TEST_P(WindowKeyboard, TabVisitsTheControlsInTheirOrder) {
    EXPECT_TRUE(tabVisitsTheControlsInOrder(window_, layout_));
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowPlaces, ::testing::ValuesIn(desktop::programWindows()),
                         nameOfCase);
INSTANTIATE_TEST_SUITE_P(Programs, WindowTexts,
                         ::testing::ValuesIn(windowsWhose(&Layout::hasTexts)), nameOfCase);
INSTANTIATE_TEST_SUITE_P(Programs, WindowButtons,
                         ::testing::ValuesIn(windowsWhose([](const Layout& layout) {
                             return layout.has(Kind::Button);
                         })),
                         nameOfCase);
INSTANTIATE_TEST_SUITE_P(Programs, WindowKeyboard,
                         ::testing::ValuesIn(windowsWhose([](const Layout& layout) {
                             return !layout.tabOrder.empty();
                         })),
                         nameOfCase);

}  // namespace
}  // namespace window_tests
