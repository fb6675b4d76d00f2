// What a screen reader meets in every program's window, and in the message and input boxes: each
// control's accessible role, name and label, as Qt's accessibility layer hands them to it.
#include "packaging/windows/program_windows.h"
#include "recordbook/form1.h"
#include "window_checks.h"

#include "rt/dialogs.h"
#include "rt/paths.h"
#include "rt/test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QMetaEnum>
#include <QPushButton>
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

    bool operator==(const Readable&) const = default;
};

void PrintTo(const Readable& readable, std::ostream* out) {
    *out << readable.role.toStdString() << " \"" << readable.name.toStdString() << '"';
    if (!readable.labelledBy.isEmpty()) {
        *out << " labelled by " << readable.labelledBy.toStdString();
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
        {"rosteradd", {{"window", {"Window", "Form1", ""}}}},
        {"helpedit",
         {{"window", {"Window", "Файл последовательного доступа", ""}},
          {"RichTextBox1", {"EditableText", "Текст справки", ""}},
          {"Command1", {"Button", "Сохранить", ""}}}},
        {"spacesqueeze", {{"window", {"Window", "Form1", ""}}}},
        {"printdemo", {{"window", {"Window", "Form1", ""}}}},
        {"writedemo", {{"window", {"Window", "Form1", ""}}}},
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
    return {roleOf(control), control.text(QAccessible::Name), labels.join(u',')};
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
    EXPECT_EQ(controls, expectedControls().at(GetParam().name));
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
              (Readable{"Window", QGuiApplication::applicationDisplayName(), ""}));
}

// What a screen reader reads of a box: its role, name and text, and each control in it that has a
// name, with its label.
struct BoxReading {
    QString role;
    QString name;
    QString text;
    QStringList controls;

    bool operator==(const BoxReading&) const = default;
};

void PrintTo(const BoxReading& box, std::ostream* out) {
    *out << box.role.toStdString() << " \"" << box.name.toStdString() << "\" \""
         << box.text.toStdString() << "\" [" << box.controls.join(u"; ").toStdString() << ']';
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
                          {"StaticText Это первая запись", "Button ОК"}}));
    EXPECT_EQ(readBox([] { rt::msgBox("Удалить запись?", rt::kYesNo + rt::kCritical); }, "Нет"),
              (BoxReading{"AlertMessage",
                          program,
                          "Удалить запись?",
                          {"StaticText Удалить запись?", "Button Да", "Button Нет"}}));
    EXPECT_EQ(readBox([] { rt::inputBox("Фамилия"); }, "Отмена"),
              (BoxReading{"Dialog",
                          program,
                          "",
                          {"StaticText Фамилия", "EditableText Фамилия labelled by Фамилия",
                           "Button ОК", "Button Отмена"}}));
}

INSTANTIATE_TEST_SUITE_P(Programs, AccessibilityTest,
                         ::testing::ValuesIn(desktop::programWindows()),
                         [](const ::testing::TestParamInfo<desktop::ProgramWindow>& program) {
                             return program.param.name.toStdString();
                         });

}  // namespace
