#include "rt/dialogs.h"

#include "rt/detail/window/termination.h"
#include "rt/detail/window/text_box_accessible.h"
#include "rt/error.h"
#include "rt/paths.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace rt {

namespace {

// The real boxes. Their buttons are Russian whatever the user's locale.
class QtDialogs final : public Dialogs {
  public:
    int messageBox(const QString& text, int style) override {
        const bool yesNo = style == kYesNo + kCritical;
        const bool yesNoCancel = style == kYesNoCancel + kExclamation;
        // The style is matched as a whole sum, not bit by bit: a sum other than the three known
        // ones throws before a box is made.
        if (style != kOkOnly && !yesNo && !yesNoCancel) {
            throw RuntimeError(ErrorCode::InvalidCall, QString());
        }
        const QMessageBox::Icon icon = yesNo         ? QMessageBox::Critical
                                       : yesNoCancel ? QMessageBox::Warning
                                                     : QMessageBox::NoIcon;
        QMessageBox box(icon, programName(), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        if (style == kOkOnly) {
            box.setDefaultButton(box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole));
            box.exec();
            return kOk;
        }
        QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        QPushButton* cancel = yesNoCancel
                                  ? box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole)
                                  : nullptr;
        box.setDefaultButton(yes);
        // Escape, or closing the box, answers the last button: Cancel, or No.
        box.setEscapeButton(cancel != nullptr ? cancel : no);
        box.exec();
        if (box.clickedButton() == yes) {
            return kYes;
        }
        return cancel != nullptr && box.clickedButton() != no ? kCancel : kNo;
    }

    QString inputBox(const QString& prompt, const QString& description) override {
        installTextBoxAccessibility();
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setAccessibleDescription(description);
        dialog.setWindowTitle(programName());
        dialog.setLabelText(prompt);
        dialog.setOkButtonText(QStringLiteral("ОК"));
        dialog.setCancelButtonText(QStringLiteral("Отмена"));
        dialog.setInputMode(QInputDialog::TextInput);
        // Cancel gives a null string and OK on an empty field an empty one, so isEmpty() is true
        // for both.
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    }

    void report(const QString& text) override {
        QMessageBox box(QMessageBox::Critical, programName(), text, QMessageBox::NoButton);
        box.setDefaultButton(box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole));
        box.exec();
    }
};

Dialogs*& scripted() {
    static Dialogs* dialogs = nullptr;
    return dialogs;
}

}  // namespace

Dialogs& dialogs() {
    static QtDialogs real;
    return scripted() != nullptr ? *scripted() : real;
}

void testing::setDialogs(Dialogs* dialogs) {
    // nullptr brings the real boxes back.
    scripted() = dialogs;
}

int msgBox(const QString& text, int style) {
    return dialogs().messageBox(text, style);
}

QString inputBox(const QString& prompt, const QString& description) {
    return dialogs().inputBox(prompt, description);
}

// True means the caller may go on: after No, or after Yes once save() has returned. Cancel gives
// false, and an exception from save() passes straight to the caller. While the program is
// terminating nothing is asked: the answer is taken as No, so save() is not called and the result
// is true.
bool maybeSave(const std::function<void()>& save) {
    const int answer =
        terminating() ? kNo
                      : msgBox(QStringLiteral("Сохранить изменения?"), kYesNoCancel + kExclamation);
    if (answer == kYes) {
        save();
    }
    return answer != kCancel;
}

}  // namespace rt
