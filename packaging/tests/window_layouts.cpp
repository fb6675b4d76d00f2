/*
 * Holds the expected look of the windows as one constant table and answers questions about it. The
 * checks take a Layout from layoutOf and compare a window with it, while has and hasTexts let the
 * tests pick the windows that a property applies to.
 */
#include "window_layouts.h"

#include <algorithm>
#include <stdexcept>

namespace window_tests {

// False for a layout without controls.
bool Layout::has(Kind kind) const {
    return std::any_of(controls.begin(), controls.end(),
                       [kind](const Control& control) { return control.kind == kind; });
}

// The kinds named here are those whose text the checks can measure. Helpedit qualifies through its
// button, rostermake with only a list does not.
bool Layout::hasTexts() const {
    return has(Kind::Label) || has(Kind::TextBox) || has(Kind::Button);
}

const std::vector<Layout>& layouts() {
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // At 96 DPI 15 twips make a pixel: recordbook's 4290 by 2010 is 286 by 134. Its buttons
    // overlap by one pixel, as Command1(0) is 89 wide and Command1(1) starts at 88.
    static const std::vector<Layout> all{
        {"recordbook",
         4290,
         2010,
         {{"Label1", Kind::Label, {0, 0, 1215, 375}, "Фамилия"},
          {"Text1", Kind::TextBox, {1440, 0, 1335, 495}, QString()},
          {"Label2", Kind::Label, {0, 480, 1215, 375}, "Оценка"},
          {"Text2", Kind::TextBox, {1440, 480, 1335, 495}, QString()},
          {"Command1(0)", Kind::Button, {0, 1080, 1335, 375}, "Назад"},
          {"Command1(1)", Kind::Button, {1320, 1080, 1335, 375}, "Далее"},
          {"Command1(2)", Kind::Button, {2640, 1080, 1335, 375}, "Новая запись"},
          {"Command1(3)", Kind::Button, {0, 1440, 1335, 375}, "Записать"},
          {"Command1(4)", Kind::Button, {1320, 1440, 1335, 375}, "Удалить"},
          {"Command1(5)", Kind::Button, {2640, 1440, 1335, 375}, "Закрыть"}},
         {"Command1(0)", "Command1(1)", "Command1(2)", "Command1(3)", "Text1", "Text2",
          "Command1(4)", "Command1(5)"}},
        {"rostermake",
         4680,
         3195,
         {{"List1", Kind::List, {480, 600, 2175, 1035}, QString()}},
         {"List1"}},
        {"rosterview",
         4680,
         3195,
         {{"List1", Kind::List, {720, 720, 2655, 1425}, QString()}},
         {"List1"}},
        {"rosteradd", 4680, 3195, {}, {}},
        {"helpedit",
         4680,
         3195,
         {{"RichTextBox1", Kind::RichTextBox, {120, 120, 2295, 2775}, QString()},
          {"Command1", Kind::Button, {2640, 120, 1815, 495}, "Сохранить"}},
         {"RichTextBox1", "Command1"}},
        {"spacesqueeze", 4680, 3195, {}, {}},
        {"printdemo", 4680, 3195, {}, {}},
        {"writedemo", 4680, 3195, {}, {}},
    };
    return all;
}

// The name must match exactly. An unknown one throws, so a program without a layout cannot go
// unchecked.
const Layout& layoutOf(const QString& program) {
    for (const Layout& layout : layouts()) {
        if (layout.program == program) {
            return layout;
        }
    }
    throw std::out_of_range("no layout for " + program.toStdString());
}

}  // namespace window_tests
