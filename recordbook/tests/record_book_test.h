#pragma once

#include "recordbook/form1.h"

#include "rt/codepage.h"
#include "rt/detail/statements/file_table.h"
#include "rt/files.h"
#include "rt/test_support.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace recordbook::testing {

inline const QString kRecordFile = QStringLiteral("ГруппаМенежмент");
inline const QString kCopy = QStringLiteral("ГруппаМенежмент.tmp");

// One 23-byte record as the file holds it.
inline QByteArray record(const QString& surname, const QString& grade) {
    return rt::cp1251::encode(surname.leftJustified(20, u' ', true) +
                              grade.leftJustified(3, u' ', true));
}

inline const QByteArray kIvanov = record("Иванов", "5");
inline const QByteArray kPetrov = record("Петров", "4");
inline const QByteArray kSidorov = record("Сидоров", "3");
inline const QByteArray kThreeRecords = kIvanov + kPetrov + kSidorov;

// What the window shows: surname box, grade box, title.
struct Shown {
    QString surname;
    QString grade;
    QString title;
    friend bool operator==(const Shown&, const Shown&) = default;
};

inline void PrintTo(const Shown& shown, std::ostream* out) {
    *out << '{' << shown.surname.toStdString() << " | " << shown.grade.toStdString() << " | "
         << shown.title.toStdString() << '}';
}

// The record book's window in a program folder of its own. Every check of the record file reads
// it while the window still holds it open: what a click stored must be in the file already.
class RecordBookTest : public rt::testing::ProgramFolderTest {
  protected:
    // Creates the window (its start-up runs) and shows it. A window from before goes first, its
    // files dropped, as when its program ended.
    void start() {
        owned_.reset();
        rt::files().abandonAll();
        owned_ = std::make_unique<Form1>();
        form_ = owned_.get();
        form_->show();
    }

    [[nodiscard]] QAbstractButton* button(int index) const {
        return form_->findChild<QButtonGroup*>("Command1")->button(index);
    }
    QLineEdit* box(const char* name) const { return form_->findChild<QLineEdit*>(name); }

    void click(int index) const { QTest::mouseClick(button(index), Qt::LeftButton); }

    // Replaces the text of a box by typing, as a person would.
    void type(const char* name, const QString& text) const {
        QLineEdit* target = box(name);
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Delete);
        for (QChar character : text) {
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
        }
    }

    [[nodiscard]] Shown shown() const {
        return {box("Text1")->text(), box("Text2")->text(), form_->windowTitle()};
    }

    // Clicks "Далее" until it answers "Это последняя запись": how many records there are from the
    // one on show to the last, both counted.
    int recordsToLast() {
        dialogs_.answerMessages({rt::kOk});
        size_t before = dialogs_.messages().size();
        int records = 1;
        for (; records < 10; ++records) {
            click(1);
            if (dialogs_.messages().size() > before) {
                break;
            }
        }
        return records;
    }

    // The window on show: one that start() made, or one that the program made itself.
    Form1* form_ = nullptr;

  private:
    std::unique_ptr<Form1> owned_;
};

}  // namespace recordbook::testing
