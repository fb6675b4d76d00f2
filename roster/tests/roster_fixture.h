#pragma once

#include "rt/codepage.h"
#include "rt/test_support.h"

#include <QListWidget>
#include <QStringList>

#include <vector>

namespace roster_tests {

inline const QString kRoster = QStringLiteral("ГруппаЭкономистов");

// What is typed into the two boxes for one student; a null text stands for Cancel.
struct Typed {
    QString surname;
    QString grade;
};

inline QByteArray cp1251(const QString& text) {
    return rt::cp1251::encode(text);
}

inline QString padded(const QString& text, qsizetype width) {
    return text.leftJustified(width, u' ', true);
}

// One stored roster line: both fields quoted at full width, then CR LF.
inline QByteArray rosterLine(const QString& surname, const QString& grade) {
    return cp1251(u'"' + padded(surname, 20) + QStringLiteral("\",\"") + padded(grade, 3) +
                  QStringLiteral("\"\r\n"));
}

inline QByteArray rosterOf(const std::vector<Typed>& students) {
    QByteArray bytes;
    for (const Typed& student : students) {
        bytes += rosterLine(student.surname, student.grade);
    }
    return bytes;
}

inline const std::vector<Typed> kFive = {
    {"Иванов", "5"}, {"Петрова", "4"}, {"Сидоров", "3"}, {"Кузнецова", "5"}, {"Смирнов", "4"}};
inline const std::vector<Typed> kThree = {{"Новиков", "3"}, {"Орлова", "5"}, {"Зайцев", "4"}};

inline QStringList itemsOf(const QWidget& form) {
    QStringList items;
    const auto* list = form.findChild<QListWidget*>("List1");
    for (int row = 0; list != nullptr && row < list->count(); ++row) {
        items << list->item(row)->text();
    }
    return items;
}

class RosterTest : public rt::testing::ProgramFolderTest {
  protected:
    void answer(const std::vector<Typed>& students) {
        for (const Typed& student : students) {
            dialogs_.answerInputs({student.surname, student.grade});
        }
    }
};

}  // namespace roster_tests
