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

// What a screen reader reads with each of the two boxes that ask for a student, of `count`:
// "студент 1 из 5" twice, "студент 2 из 5" twice ...
inline std::vector<QString> studentsAskedFor(int count) {
    std::vector<QString> said;
    for (int student = 1; student <= count; ++student) {
        said.insert(said.end(), 2, QStringLiteral("студент %1 из %2").arg(student).arg(count));
    }
    return said;
}

class RosterTest : public rt::testing::ProgramFolderTest {
  protected:
    void answer(const std::vector<Typed>& students) {
        for (const Typed& student : students) {
            dialogs_.answerInputs({student.surname, student.grade});
        }
    }
    // The descriptions of the input boxes shown so far, in order.
    [[nodiscard]] std::vector<QString> inputDescriptions() const {
        std::vector<QString> descriptions;
        for (const auto& box : dialogs_.shown()) {
            if (box.kind == rt::testing::ScriptedDialogs::Shown::Kind::Input) {
                descriptions.push_back(box.description);
            }
        }
        return descriptions;
    }
};

}  // namespace roster_tests
