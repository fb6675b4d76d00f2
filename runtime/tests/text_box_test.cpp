#include "rt/text_box.h"
#include "rt/form.h"

#include "rt/test_support.h"

namespace {

// What the program puts into a text box or a window title ends at its first NUL; a box shows it
// from its beginning.
TEST(TextBoxTest, ProgramTextEndsAtItsFirstNulAndShowsFromItsStart) {
    struct Case {
        const char* name;
        QString given;
        QString shown;
    };
    const std::vector<Case> cases{
        {"no NUL", QStringLiteral("Константинопольский1"), QStringLiteral("Константинопольский1")},
        {"a NUL inside", QStringLiteral("Ив") + QChar(0) + QStringLiteral("анов"),
         QStringLiteral("Ив")},
        {"only NULs", QString(20, QChar(0)), QString()},
        {"a NUL at the end", QStringLiteral("Петров") + QChar(0), QStringLiteral("Петров")},
        {"empty", QString(), QString()},
    };
    rt::Form form;
    rt::TextBox box(&form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.setText(c.given);
        EXPECT_EQ(box.text(), c.shown);
        EXPECT_EQ(box.cursorPosition(), 0);
        form.setWindowTitle(c.given);
        EXPECT_EQ(form.windowTitle(), c.shown);
    }
}

}  // namespace
