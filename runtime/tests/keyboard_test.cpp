#include "rt/dialogs.h"
#include "rt/form.h"
#include "rt/paths.h"
#include "rt/test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two buttons and a text box, each counting what reaches it.
class TwoButtons : public rt::Form {
  public:
    TwoButtons() : first(new QPushButton("Назад", this)), second(new QPushButton("Далее", this)) {
        text = new QLineEdit(this);
        connect(first, &QPushButton::clicked, this, [this] { ++firstClicks; });
        connect(second, &QPushButton::clicked, this, [this] { ++secondClicks; });
    }
    QPushButton* first;
    QPushButton* second;
    QLineEdit* text;
    int firstClicks = 0;
    int secondClicks = 0;
};

TEST(Keyboard, EnterPressesTheFocusedButtonOnly) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int secondClicks;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 1}, {Qt::Key_Enter, Qt::KeypadModifier, 1},
        {Qt::Key_Space, Qt::NoModifier, 1},  {Qt::Key_Return, Qt::ControlModifier, 0},
        {Qt::Key_Escape, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        TwoButtons window;
        window.show();
        window.second->setFocus();
        QTest::keyClick(window.second, c.key, c.modifiers);
        EXPECT_EQ(window.secondClicks, c.secondClicks) << c.key;
        EXPECT_EQ(window.firstClicks, 0) << c.key;
    }
}

TEST(Keyboard, EnterInATextBoxPressesNoButton) {
    TwoButtons window;
    window.show();
    window.text->setFocus();
    QTest::keyClick(window.text, Qt::Key_Return);
    EXPECT_EQ(window.firstClicks + window.secondClicks, 0);
}

TEST(Keyboard, CtrlTabLeavesATextThatTakesTab) {
    struct TextAndButton : rt::Form {
        QTextEdit* text = new QTextEdit(this);
        QPushButton* button = new QPushButton("Сохранить", this);
    } window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.text->setFocus();
    QTest::keyClick(window.text, Qt::Key_Tab);
    EXPECT_EQ(window.text->toPlainText(), QStringLiteral("\t"));
    QTest::keyClick(window.text, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.button);
    QTest::keyClick(window.button, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.text);
    EXPECT_EQ(window.text->toPlainText(), QStringLiteral("\t"));
}

// Runs `act` on the real modal box once it is up, from inside its own event loop.
void onceTheBoxShows(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            ADD_FAILURE() << "no box showed";
            return;
        }
        act(box);
    });
}

TEST(Keyboard, EscapeCancelsTheInputBoxAndEnterAcceptsIt) {
    struct Case {
        Qt::Key key;
        QString answer;
    };
    const Case cases[] = {{Qt::Key_Escape, QString()}, {Qt::Key_Return, QStringLiteral("Petrov")}};
    for (const Case& c : cases) {
        onceTheBoxShows([key = c.key](QWidget* box) {
            QTest::keyClicks(box->findChild<QLineEdit*>(), "Petrov");
            QTest::keyClick(box, key);
        });
        EXPECT_EQ(rt::inputBox(QStringLiteral("Фамилия")), c.answer) << c.key;
    }
}

// Escape answers a question with its last button: No where it asks yes or no, Cancel where it
// can be called off; Enter answers Yes.
TEST(Keyboard, EscapeAnswersAQuestionWithItsLastButton) {
    struct Case {
        int style;
        Qt::Key key;
        int answer;
    };
    const Case cases[] = {
        {rt::kYesNo + rt::kCritical, Qt::Key_Escape, rt::kNo},
        {rt::kYesNoCancel + rt::kExclamation, Qt::Key_Escape, rt::kCancel},
        {rt::kYesNoCancel + rt::kExclamation, Qt::Key_Return, rt::kYes},
        {rt::kYesNo + rt::kCritical, Qt::Key_Return, rt::kYes},
    };
    for (const Case& c : cases) {
        onceTheBoxShows([key = c.key](QWidget* box) { QTest::keyClick(box, key); });
        EXPECT_EQ(rt::msgBox(QStringLiteral("Сохранить изменения?"), c.style), c.answer)
            << c.style << ' ' << c.key;
    }
}

// Every box is titled with the program's name; a question and the report of an error show the
// critical-stop icon, a question that can be called off the exclamation mark, a plain message
// none.
TEST(Boxes, AreTitledWithTheProgramsNameAndShowTheirIcon) {
    struct Case {
        const char* name;
        std::function<void()> show;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {"message", [] { rt::msgBox(QStringLiteral("Это первая запись")); }, QMessageBox::NoIcon},
        {"question", [] { rt::msgBox(QStringLiteral("Удалить?"), rt::kYesNo + rt::kCritical); },
         QMessageBox::Critical},
        {"question that can be called off",
         [] { rt::msgBox(QStringLiteral("Сохранить?"), rt::kYesNoCancel + rt::kExclamation); },
         QMessageBox::Warning},
        {"report", [] { rt::dialogs().report(QStringLiteral("Ошибка 53: Файл не найден")); },
         QMessageBox::Critical},
    };
    for (const Case& c : cases) {
        onceTheBoxShows([&c](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(message, nullptr) << c.name;
            EXPECT_EQ(message->icon(), c.icon) << c.name;
            EXPECT_EQ(message->windowTitle(), rt::programName()) << c.name;
            QTest::keyClick(box, Qt::Key_Escape);
        });
        c.show();
    }
}

// The boxes the programs use are OK alone and the two questions; any other style shows nothing.
TEST(Boxes, AnyOtherStyleIsAnInvalidCall) {
    for (int style : {int{rt::kYesNo}, int{rt::kCritical}, int{rt::kYesNoCancel}, 1}) {
        // A box that shows all the same is closed at once, so that the test fails, not waits.
        QTimer closing;
        QObject::connect(&closing, &QTimer::timeout, [style] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a box showed for style " << style;
                box->close();
            }
        });
        closing.start(0);
        EXPECT_EQ(rt::testing::errorOf([style] { rt::msgBox(QStringLiteral("?"), style); }), 5)
            << style;
    }
}

}  // namespace
