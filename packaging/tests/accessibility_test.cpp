// What a screen reader meets in every program's window, and in the message and input boxes: each
// control's accessible role, name, label and description, as Qt's accessibility layer hands them
// to it.
#include "packaging/windows/program_windows.h"
#include "program_window_test.h"
#include "recordbook/form1.h"
#include "window_checks.h"

#include "rt/dialogs.h"
#include "rt/paths.h"
#include "rt/test_support.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <ostream>

namespace desktop {
void PrintTo(const ProgramWindow& program, std::ostream* out) {
    *out << program.name.toStdString();
}
}  // namespace desktop

namespace {

struct Readable {
    QString role;
    QString name;
    // The control whose label it is read with, if any.
    QString labelledBy;
    // Read after the name; "%1" stands for the program folder.
    QString description = {};

    bool operator==(const Readable&) const = default;
};

void PrintTo(const Readable& readable, std::ostream* out) {
    *out << readable.role.toStdString() << " \"" << readable.name.toStdString() << '"';
    if (!readable.labelledBy.isEmpty()) {
        *out << " labelled by " << readable.labelledBy.toStdString();
    }
    if (!readable.description.isEmpty()) {
        *out << " described as \"" << readable.description.toStdString() << '"';
    }
}

using Controls = std::map<QString, Readable>;

// The window itself is "window"; its controls go by their names, a button of a control array by
// the array's name and its index.
const std::map<QString, Controls>& expectedControls() {
    static const std::map<QString, Controls> kExpected{
        {"recordbook",
         {{"window", {"Window", "Абрамов", ""}},
          {"Label1", {"StaticText", "Фамилия", ""}},
          {"Text1", {"EditableText", "Фамилия", "Label1"}},
          {"Label2", {"StaticText", "Оценка", ""}},
          {"Text2", {"EditableText", "Оценка", "Label2"}},
          {"Command1(0)", {"Button", "Назад", ""}},
          {"Command1(1)", {"Button", "Далее", ""}},
          {"Command1(2)", {"Button", "Новая запись", ""}},
          {"Command1(3)", {"Button", "Записать", ""}},
          {"Command1(4)", {"Button", "Удалить", ""}},
          {"Command1(5)", {"Button", "Закрыть", ""}}}},
        {"rostermake",
         {{"window", {"Window", "Form1", ""}}, {"List1", {"List", "Список группы", ""}}}},
        {"rosterview",
         {{"window", {"Window", "Form1", ""}}, {"List1", {"List", "Строки файла группы", ""}}}},
        {"helpedit",
         {{"window", {"Window", "Файл последовательного доступа", ""}},
          {"RichTextBox1", {"EditableText", "Текст справки", ""}},
          {"Command1", {"Button", "Сохранить", ""}}}},
        // The programs that do their work at start-up say what they did.
        {"spacesqueeze",
         {{"window", {"Window", "Form1", "", "Game.txt: 233 байта → 197 байт, пробелы сжаты"}}}},
        {"rosteradd",
         {{"window",
           {"Window", "Form1", "", "%1/ГруппаЭкономистов: добавлено 3 строки, в файле 240 байт"}}}},
        {"printdemo",
         {{"window", {"Window", "Form1", "", "%1/Новый: записано 3 строки, 42 байта"}}}},
        {"writedemo",
         {{"window", {"Window", "Form1", "", "%1/ЕщеПример: записано 3 строки, 59 байт"}}}},
    };
    return kExpected;
}

// A control's name as the layouts give it, the window's own as "window".
QString nameOf(const QObject* object, const QWidget* window) {
    return object == window ? QStringLiteral("window")
                            : window_tests::nameOf(qobject_cast<const QWidget*>(object));
}

QString roleOf(const QAccessibleInterface& control) {
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(control.role()));
}

Readable readableOf(QAccessibleInterface& control, const QWidget* window) {
    QStringList labels;
    // Each pair is another control and what it is to this one: here, its label.
    for (const auto& [label, relation] : control.relations(QAccessible::Label)) {
        labels << nameOf(label->object(), window);
    }
    return {roleOf(control), control.text(QAccessible::Name), labels.join(u','),
            control.text(QAccessible::Description)};
}

// The window and every control a screen reader finds in it.
Controls readableControls(QWidget* window) {
    Controls controls;
    QAccessibleInterface* windowControl = QAccessible::queryAccessibleInterface(window);
    controls[QStringLiteral("window")] = readableOf(*windowControl, window);
    for (int i = 0; i < windowControl->childCount(); ++i) {
        QAccessibleInterface* control = windowControl->child(i);
        controls[nameOf(control->object(), window)] = readableOf(*control, window);
    }
    return controls;
}

class AccessibilityTest : public rt::testing::ProgramFolderTest,
                          public ::testing::WithParamInterface<desktop::ProgramWindow> {
  protected:
    AccessibilityTest() : home_(qgetenv("HOME")) {
        qputenv("HOME", folder_.path().toLocal8Bit());
        for (const auto& [name, bytes] : GetParam().files) {
            writeFile(name, bytes);
        }
        for (const QString& answer : GetParam().answers) {
            dialogs_.answerInputs({answer});
        }
        window_ = GetParam().create();
        window_->show();
    }
    ~AccessibilityTest() override {
        window_.reset();
        qputenv("HOME", home_);
    }

    std::unique_ptr<rt::Form> window_;

  private:
    QByteArray home_;
};

TEST_P(AccessibilityTest, EveryControlIsReadable) {
    const Controls controls = readableControls(window_.get());
    Controls expected = expectedControls().at(GetParam().name);
    for (auto& [control, readable] : expected) {
        readable.description.replace(QStringLiteral("%1"), folder_.path());
    }
    EXPECT_EQ(controls, expected);
    for (const auto& [control, readable] : controls) {
        EXPECT_FALSE(readable.name.isEmpty()) << control.toStdString() << " has no name";
    }
}

class UntitledWindowTest : public rt::testing::ProgramFolderTest {};

TEST_F(UntitledWindowTest, IsNamedAsItsTitleBarShowsIt) {
    // A blank record leaves the record book's title empty: the title bar shows the program's name.
    recordbook::Form1 window;
    window.show();
    ASSERT_TRUE(window.windowTitle().isEmpty());
    EXPECT_EQ(readableControls(&window).at("window"),
              (Readable{"Window", QGuiApplication::applicationDisplayName(), "", ""}));
}

// What a screen reader reads of a box: its role, name, text and description, and each control in
// it that has a name, with its label.
struct BoxReading {
    QString role;
    QString name;
    QString text;
    QString description;
    QStringList controls;

    bool operator==(const BoxReading&) const = default;
};

void PrintTo(const BoxReading& box, std::ostream* out) {
    *out << box.role.toStdString() << " \"" << box.name.toStdString() << "\" \""
         << box.text.toStdString() << "\" \"" << box.description.toStdString() << "\" ["
         << box.controls.join(u"; ").toStdString() << ']';
}

void readControls(QAccessibleInterface& parent, QStringList& controls) {
    for (int i = 0; i < parent.childCount(); ++i) {
        QAccessibleInterface& control = *parent.child(i);
        const QString name = control.text(QAccessible::Name);
        if (!name.isEmpty()) {
            QString line = roleOf(control) + u' ' + name;
            for (const auto& [label, relation] : control.relations(QAccessible::Label)) {
                line += QStringLiteral(" labelled by ") + label->text(QAccessible::Name);
            }
            controls << line;
        }
        readControls(control, controls);
    }
}

// Reads the box that `show` opens, then answers it with the button `answer`.
BoxReading readBox(const std::function<void()>& show, const QString& answer) {
    BoxReading reading;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            ADD_FAILURE() << "no box";
            return;
        }
        QAccessibleInterface& readable = *QAccessible::queryAccessibleInterface(box);
        reading = {roleOf(readable),
                   readable.text(QAccessible::Name),
                   readable.text(QAccessible::Value),
                   readable.text(QAccessible::Description),
                   {}};
        readControls(readable, reading.controls);
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == answer) {
                button->click();
            }
        }
    });
    show();
    return reading;
}

TEST(BoxAccessibility, MessageAndInputBoxesReadTheirTexts) {
    const QString program = rt::programName();
    EXPECT_EQ(readBox([] { rt::msgBox("Это первая запись"); }, "ОК"),
              (BoxReading{"AlertMessage",
                          program,
                          "Это первая запись",
                          "",
                          {"StaticText Это первая запись", "Button ОК"}}));
    EXPECT_EQ(readBox([] { rt::msgBox("Удалить запись?", rt::kYesNo + rt::kCritical); }, "Нет"),
              (BoxReading{"AlertMessage",
                          program,
                          "Удалить запись?",
                          "",
                          {"StaticText Удалить запись?", "Button Да", "Button Нет"}}));
    EXPECT_EQ(readBox([] { rt::maybeSave([] {}); }, "Отмена"),
              (BoxReading{"AlertMessage",
                          program,
                          "Сохранить изменения?",
                          "",
                          {"StaticText Сохранить изменения?", "Button Да", "Button Нет",
                           "Button Отмена"}}));
    // The student an input box asks for is read with it, and shows nowhere.
    EXPECT_EQ(readBox([] { rt::inputBox("Фамилия", "студент 2 из 5"); }, "Отмена"),
              (BoxReading{"Dialog",
                          program,
                          "",
                          "студент 2 из 5",
                          {"StaticText Фамилия", "EditableText Фамилия labelled by Фамилия",
                           "Button ОК", "Button Отмена"}}));
}

// A program's window as a user has it, shown and active.
class ActiveWindowTest : public window_tests::ProgramWindowTest {
  protected:
    QWidget& activeWindow(const QString& program) {
        const auto& windows = desktop::programWindows();
        const auto found =
            std::find_if(windows.begin(), windows.end(),
                         [&program](const desktop::ProgramWindow& w) { return w.name == program; });
        QWidget& window = open(*found);
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }
    static QWidget& control(QWidget& window, const QString& name) {
        return *window_tests::controlNamed(window, name);
    }
    static QString descriptionOf(QWidget& control) {
        return QAccessible::queryAccessibleInterface(&control)->text(QAccessible::Description);
    }
};

// A click that shows another record, stores one or saves the help text is said by the control
// clicked, which has the focus, as its description until the focus leaves it.
TEST_F(ActiveWindowTest, AClickSaysWhatItChangedUntilTheFocusMoves) {
    struct Step {
        QString button;
        QString said;
    };
    const std::vector<Step> steps{
        {"Command1(1)", "Белова, 4, запись 2 из 3"},
        {"Command1(1)", "Васильев, 3, запись 3 из 3"},
        {"Command1(0)", "Белова, 4, запись 2 из 3"},
        {"Command1(3)", "Запись сохранена"},
        {"Command1(2)", "запись 4 из 4"},
        // Deleting the blank record, then Белова: each shows the record before it.
        {"Command1(4)", "Васильев, 3, запись 3 из 3"},
        {"Command1(0)", "Белова, 4, запись 2 из 3"},
        {"Command1(4)", "Абрамов, 5, запись 1 из 2"},
    };
    QWidget& book = activeWindow("recordbook");
    dialogs_.answerMessages({rt::kYes, rt::kYes});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button.toStdString());
        QWidget& clicked = control(book, step.button);
        clicked.setFocus();
        QTest::keyClick(&clicked, Qt::Key_Space);
        EXPECT_EQ(descriptionOf(clicked), step.said);
    }
    control(book, "Text1").setFocus();
    EXPECT_EQ(descriptionOf(control(book, steps.back().button)), "");
    EXPECT_EQ(descriptionOf(control(book, "Text1")), "");

    QWidget& editor = activeWindow("helpedit");
    QWidget& save = control(editor, "Command1");
    save.setFocus();
    QTest::keyClick(&save, Qt::Key_Space);
    EXPECT_EQ(descriptionOf(save), "Справка сохранена");
}

// A screen reader that builds what it reads from the runs of the text's attributes reads a text
// box whole: the run at each character holds it. The record book's boxes and an input box's.
TEST_F(ActiveWindowTest, EachCharacterOfATextBoxLiesInItsRunOfAttributes) {
    QWidget& book = activeWindow("recordbook");
    QLineEdit inputBoxText("Б");
    for (QWidget* box :
         {&control(book, "Text1"), &control(book, "Text2"), static_cast<QWidget*>(&inputBoxText)}) {
        QAccessibleTextInterface& text =
            *QAccessible::queryAccessibleInterface(box)->textInterface();
        SCOPED_TRACE(text.text(0, text.characterCount()).toStdString());
        ASSERT_GT(text.characterCount(), 0);
        for (int offset = 0; offset < text.characterCount(); ++offset) {
            int start = -1;
            int end = -1;
            text.attributes(offset, &start, &end);
            EXPECT_TRUE(start <= offset && offset < end)
                << "offset " << offset << " in a run from " << start << " to " << end;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, AccessibilityTest,
                         ::testing::ValuesIn(desktop::programWindows()),
                         [](const ::testing::TestParamInfo<desktop::ProgramWindow>& program) {
                             return program.param.name.toStdString();
                         });

}  // namespace
