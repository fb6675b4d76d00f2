#include "rt/dialogs.h"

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
        if (style != kOkOnly && !yesNo) {
            throw RuntimeError(ErrorCode::InvalidCall, QString());
        }
        QMessageBox box(yesNo ? QMessageBox::Critical : QMessageBox::NoIcon, programName(), text,
                        QMessageBox::NoButton, QApplication::activeWindow());
        if (!yesNo) {
            box.setDefaultButton(box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole));
            box.exec();
            return kOk;
        }
        QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        // Escape, or closing the box, answers No.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? kYes : kNo;
    }

    QString inputBox(const QString& prompt) override {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(programName());
        dialog.setLabelText(prompt);
        dialog.setOkButtonText(QStringLiteral("ОК"));
        dialog.setCancelButtonText(QStringLiteral("Отмена"));
        dialog.setInputMode(QInputDialog::TextInput);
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
    scripted() = dialogs;
}

int msgBox(const QString& text, int style) {
    return dialogs().messageBox(text, style);
}

QString inputBox(const QString& prompt) {
    return dialogs().inputBox(prompt);
}

}  // namespace rt
