#include "program_windows.h"

#include "helpedit/form1.h"
#include "printdemo/form1.h"
#include "recordbook/form1.h"
#include "rosteradd/form1.h"
#include "rostermake/form1.h"
#include "rosterview/form1.h"
#include "spacesqueeze/form1.h"
#include "writedemo/form1.h"

#include "rt/codepage.h"

#include <QFile>

namespace desktop {

namespace {

struct Student {
    QString surname;
    QString grade;
};

const std::vector<Student> kGroup{{"Абрамов", "5"},    {"Белова", "4"},   {"Васильев", "3"},
                                  {"Григорьева", "5"}, {"Дмитриев", "4"}, {"Егорова", "5"},
                                  {"Жуков", "4"},      {"Зайцева", "3"}};

QString surnameOf(const Student& student) {
    return student.surname.leftJustified(20, u' ', true);
}
QString gradeOf(const Student& student) {
    return student.grade.leftJustified(3, u' ', true);
}

QByteArray records(size_t count) {
    QByteArray bytes;
    for (size_t i = 0; i < count; ++i) {
        bytes += rt::cp1251::encode(surnameOf(kGroup[i]) + gradeOf(kGroup[i]));
    }
    return bytes;
}

QByteArray roster(size_t count) {
    QByteArray bytes;
    for (size_t i = 0; i < count; ++i) {
        bytes += rt::cp1251::encode(
            QStringLiteral("\"%1\",\"%2\"\r\n").arg(surnameOf(kGroup[i]), gradeOf(kGroup[i])));
    }
    return bytes;
}

QStringList answers(size_t from, size_t count) {
    QStringList texts;
    for (size_t i = from; i < from + count; ++i) {
        texts << kGroup[i].surname << kGroup[i].grade;
    }
    return texts;
}

QByteArray sample(const QString& name) {
    QFile file(QStringLiteral(FP_SAMPLES_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <class Window>
std::function<std::unique_ptr<rt::Form>()> creator() {
    return [] { return std::make_unique<Window>(); };
}

}  // namespace

const std::vector<ProgramWindow>& programWindows() {
    static const std::vector<ProgramWindow> windows{
        {"recordbook", {{"ГруппаМенежмент", records(3)}}, {}, creator<recordbook::Form1>()},
        {"rostermake", {}, answers(0, 5), creator<rostermake::Form1>()},
        {"rosterview", {{"ГруппаЭкономистов", roster(8)}}, {}, creator<rosterview::Form1>()},
        {"rosteradd",
         {{"ГруппаЭкономистов", roster(5)}},
         answers(5, 3),
         creator<rosteradd::Form1>()},
        {"helpedit", {{"help.txt", sample("help.txt")}}, {}, creator<helpedit::Form1>()},
        {"spacesqueeze", {{"Game.txt", sample("Game.txt")}}, {}, creator<spacesqueeze::Form1>()},
        {"printdemo", {}, {}, creator<printdemo::Form1>()},
        {"writedemo", {}, {}, creator<writedemo::Form1>()},
    };
    return windows;
}

}  // namespace desktop
