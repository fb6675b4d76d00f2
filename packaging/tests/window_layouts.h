#pragma once

#include <QString>

#include <vector>

// The eight windows as their programs are described: client area and controls in twips, what
// each caption says, and the order in which Tab visits the controls.
namespace window_tests {

enum class Kind { Label, TextBox, Button, List, RichTextBox };

struct Place {
    int left, top, width, height;
};

struct Control {
    // Its name; a button of a control array is "Command1(2)".
    QString name;
    Kind kind;
    Place place;
    // The caption it shows once start-up is done; null where the text is the program's data.
    QString text;
};

struct Layout {
    QString program;
    int width, height;
    std::vector<Control> controls;
    // From the control that has the focus on show, as Tab visits them; labels take no focus.
    std::vector<QString> tabOrder;

    [[nodiscard]] bool has(Kind kind) const;
    // Whether a control of it shows a text of its own (a label, a text box, a button).
    [[nodiscard]] bool hasTexts() const;
};

const std::vector<Layout>& layouts();
const Layout& layoutOf(const QString& program);

}  // namespace window_tests
