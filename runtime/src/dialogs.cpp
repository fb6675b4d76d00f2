/*
 * Shows the program's message boxes, its text prompt and its error report as modal Qt dialogs, and
 * returns the user's answer. msgBox() and inputBox() go through dialogs(), which picks the object
 * that answers: the one set by testing::setDialogs(), or else the Qt implementation. That choice
 * is one pointer shared by the whole process, read anew at each call.
 */
#include "rt/dialogs.h"

#include "rt/error.h"
#include "rt/paths.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace rt {

namespace {

// The style packs two choices into one number: the bits under 0x70 pick the icon, those under 0x7
// the buttons. An unknown icon value just shows none, whereas an unknown button set is an error in
// messageBox().
QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
        case kCritical:
            return QMessageBox::Critical;
        case kQuestion:
            return QMessageBox::Question;
        case kExclamation:
            return QMessageBox::Warning;
        case kInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// The real boxes. Their buttons are Russian whatever the user's locale.
class QtDialogs final : public Dialogs {
  public:
    int messageBox(const QString& text, int style) override {
        QMessageBox box(iconOf(style), programName(), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        // Ties a button's caption to the number the program gets back for it. The order in
        // `choices` matters: the first is the default button, the last the answer to Escape.
        struct Choice {
            const char16_t* caption;
            QMessageBox::ButtonRole role;
            int result;
        };
        std::vector<Choice> choices;
        switch (style & 0x7) {
            case kOkOnly:
                choices = {{u"ОК", QMessageBox::AcceptRole, kOk}};
                break;
            case kOkCancel:
                choices = {{u"ОК", QMessageBox::AcceptRole, kOk},
                           {u"Отмена", QMessageBox::RejectRole, kCancel}};
                break;
            case kYesNoCancel:
                choices = {{u"Да", QMessageBox::YesRole, kYes},
                           {u"Нет", QMessageBox::NoRole, kNo},
                           {u"Отмена", QMessageBox::RejectRole, kCancel}};
                break;
            case kYesNo:
                choices = {{u"Да", QMessageBox::YesRole, kYes}, {u"Нет", QMessageBox::NoRole, kNo}};
                break;
            default:
                // Thrown before exec(), so a style with an unknown button set ends in error 5
                // without a box appearing.
                throw RuntimeError(ErrorCode::InvalidCall, QString());
        }
        // Runs parallel to `choices`: the button at index i stands for the result at index i,
        // which is how the click is turned into a number below.
        std::vector<QPushButton*> buttons;
        for (const Choice& choice : choices) {
            buttons.push_back(box.addButton(QString::fromUtf16(choice.caption), choice.role));
        }
        box.setDefaultButton(buttons.front());
        // Escape answers with the last button: OK, Cancel, or No.
        box.setEscapeButton(buttons.back());
        box.exec();
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (box.clickedButton() == buttons[i]) {
                return choices[i].result;
            }
        }
        // Reached when the box closed without one of these buttons being recorded as clicked; it
        // counts as the last choice, the same as Escape.
        return choices.back().result;
    }

    // Cancelling gives a null QString, which isEmpty() reports just like a blank text that was
    // accepted, so a caller testing only for emptiness treats both alike.
    QString inputBox(const QString& prompt) override {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(programName());
        dialog.setLabelText(prompt);
        dialog.setOkButtonText(QStringLiteral("ОК"));
        dialog.setCancelButtonText(QStringLiteral("Отмена"));
        dialog.setInputMode(QInputDialog::TextInput);
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    }

    // The box has no parent, unlike the other two, so it does not depend on a window of the
    // program being there.
    void report(const QString& text) override {
        QMessageBox box(QMessageBox::Critical, programName(), text, QMessageBox::NoButton);
        box.setDefaultButton(box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole));
        box.exec();
    }
};

// Returns a reference to the pointer itself, so that setDialogs() can assign through it. Null
// means that the real boxes are in use.
Dialogs*& scripted() {
    static Dialogs* dialogs = nullptr;
    return dialogs;
}

}  // namespace

// The real object is made on the first call and holds no widgets; each box is created and
// destroyed within its own call.
Dialogs& dialogs() {
    static QtDialogs real;
    return scripted() != nullptr ? *scripted() : real;
}

// The pointer is not owned: the object must stay alive until another is set, or null, which brings
// back the real boxes.
void testing::setDialogs(Dialogs* dialogs) {
    scripted() = dialogs;
}

int msgBox(const QString& text, int style) {
    return dialogs().messageBox(text, style);
}

QString inputBox(const QString& prompt) {
    return dialogs().inputBox(prompt);
}

}  // namespace rt
