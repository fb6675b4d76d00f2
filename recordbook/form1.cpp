#include "form1.h"

#include "rt/dialogs.h"
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/numbers.h"
#include "rt/paths.h"
#include "rt/records.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace recordbook {

namespace {

struct ButtonPlace {
    int left;
    int top;
};

// The buttons of Command1 by index, in twips.
constexpr std::array<ButtonPlace, 6> kCommand1Places{
    {{0, 1080}, {1320, 1080}, {2640, 1080}, {0, 1440}, {1320, 1440}, {2640, 1440}}};
constexpr int kButtonWidth = 1335;
constexpr int kButtonHeight = 375;

}  // namespace

Form1::Form1(QWidget* parent) : rt::Form(parent), Command1(new QButtonGroup(this)) {
    setClientSizeTwips(4290, 2010);
    Command1->setObjectName("Command1");
    // Made in tab order, which Qt takes from the order of making; the first has the focus on show.
    for (int index = 0; index <= 3; ++index) {
        addCommand1(index);
    }
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    placeTwips(Label1, 0, 0, 1215, 375);
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    placeTwips(Label2, 0, 480, 1215, 375);
    Text1 = new rt::TextBox(this);
    Text1->setObjectName("Text1");
    placeTwips(Text1, 1440, 0, 1335, 495);
    Text2 = new rt::TextBox(this);
    Text2->setObjectName("Text2");
    placeTwips(Text2, 1440, 480, 1335, 495);
    // The boxes take no more than the record keeps.
    Text1->setMaxLength(static_cast<int>(decltype(Буфер.Фамилия)::kWidth));
    Text2->setMaxLength(static_cast<int>(decltype(Буфер.Оценка)::kWidth));
    // A screen reader names each box by the label beside it.
    Label1->setBuddy(Text1);
    Label2->setBuddy(Text2);
    addCommand1(4);
    addCommand1(5);

    connect(Command1, &QButtonGroup::idClicked, this,
            [click = guarded(&Form1::Command1_Click)](int id) { click(static_cast<qint16>(id)); });

    Form_Initialize();
}

void Form1::addCommand1(int index) {
    auto* button = new QPushButton(this);
    const ButtonPlace& place = kCommand1Places[static_cast<size_t>(index)];
    placeTwips(button, place.left, place.top, kButtonWidth, kButtonHeight);
    // An explicit id: one that Qt assigns by itself can be -1, its value for no button.
    Command1->addButton(button, index);
}

void Form1::Form_Initialize() {
    ДлинаЗаписи = static_cast<qint32>(students::Студент::kRecordLength);
    НомерФайла = rt::freeFile();
    ИмяФайла = rt::programDirectory() + "\\ГруппаМенежмент";
    rt::open(ИмяФайла, rt::Mode::Random, НомерФайла, ДлинаЗаписи);
    НомерЗаписи = 1;
    ЧислоЗаписей = rt::toInt32(static_cast<double>(rt::fileLength(ИмяФайла)) / ДлинаЗаписи);
    if (ЧислоЗаписей == 0) {
        ЧислоЗаписей = 1;
    }
    ПоказатьЗапись();
    const std::array<const char*, 6> captions{"Назад",    "Далее",   "Новая запись",
                                              "Записать", "Удалить", "Закрыть"};
    for (int index = 0; index < static_cast<int>(captions.size()); ++index) {
        Command1->button(index)->setText(captions[static_cast<size_t>(index)]);
    }
    Label1->setText("Фамилия");
    Label2->setText("Оценка");
}

void Form1::Command1_Click(qint16 Index) {
    switch (Index) {
        case 0:
            if (НомерЗаписи == 1) {
                rt::msgBox("Это первая запись");
            } else {
                ЗаписатьЗапись();
                --НомерЗаписи;
                ПоказатьЗапись();
                ОбъявитьЗапись();
            }
            break;
        case 1:
            if (НомерЗаписи == ЧислоЗаписей) {
                rt::msgBox("Это последняя запись");
            } else {
                ЗаписатьЗапись();
                ++НомерЗаписи;
                ПоказатьЗапись();
                ОбъявитьЗапись();
            }
            break;
        case 2:
            if (!maybeSave()) {
                break;
            }
            ЧислоЗаписей = rt::add(ЧислоЗаписей, 1);
            Буфер.Фамилия = QString();
            Буфер.Оценка = QString();
            rt::put(НомерФайла, ЧислоЗаписей, Буфер);
            НомерЗаписи = ЧислоЗаписей;
            ПоказатьЗапись();
            ОбъявитьЗапись();
            break;
        case 3:
            ЗаписатьЗапись();
            announce("Запись сохранена");
            break;
        case 4:
            УдалитьЗапись();
            break;
        case 5:
            if (!maybeSave()) {
                break;
            }
            rt::close(НомерФайла);
            close();
            break;
        default:
            break;
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    // The close box does what "Закрыть" does; after "Закрыть" the file is closed already.
    if (rt::isOpen(НомерФайла)) {
        bool closing = true;
        rt::runHandler([&] {
            closing = maybeSave();
            if (closing) {
                rt::close(НомерФайла);
            }
        });
        if (!closing) {
            event->ignore();
            return;
        }
    }
    rt::Form::closeEvent(event);
}

bool Form1::maybeSave() {
    // Typing that the record's fields would not keep (spaces after the text) is no change.
    const bool typed = Показано.Фамилия != decltype(Показано.Фамилия)(Text1->text()) ||
                       Показано.Оценка != decltype(Показано.Оценка)(Text2->text());
    return !typed || rt::maybeSave([this] { ЗаписатьЗапись(); });
}

void Form1::ПоказатьЗапись() {
    rt::get(НомерФайла, НомерЗаписи, Буфер);
    Text1->setText(rt::trim(Буфер.Фамилия.text()));
    Text2->setText(rt::trim(Буфер.Оценка.text()));
    setWindowTitle(Text1->text());
    Показано.Фамилия = Text1->text();
    Показано.Оценка = Text2->text();
}

void Form1::ЗаписатьЗапись() {
    Буфер.Фамилия = Text1->text();
    Буфер.Оценка = Text2->text();
    rt::put(НомерФайла, НомерЗаписи, Буфер);
    Показано = Буфер;
}

void Form1::ОбъявитьЗапись() {
    QStringList said;
    for (const QString& field : {Text1->text(), Text2->text()}) {
        if (!field.isEmpty()) {
            said << field;
        }
    }
    said << QStringLiteral("запись %1 из %2").arg(НомерЗаписи).arg(ЧислоЗаписей);
    announce(said.join(QStringLiteral(", ")));
}

void Form1::УдалитьЗапись() {
    if (rt::msgBox("Удалить запись?", rt::kYesNo + rt::kCritical) == rt::kNo) {
        return;
    }
    // The loop's counter steps past the last record: at the largest count, that fails before
    // anything is written.
    const qint32 ЗаПоследней = rt::add(ЧислоЗаписей, 1);
    QString ИмяКопии = ИмяФайла + ".tmp";
    if (!rt::existingName(ИмяКопии).isEmpty()) {
        rt::remove(ИмяКопии);
    }
    qint16 НомерКопии = rt::freeFile();
    rt::open(ИмяКопии, rt::Mode::Random, НомерКопии, ДлинаЗаписи);
    qint32 НомерВКопии = 1;
    for (qint32 i = 1; i != ЗаПоследней; ++i) {
        if (i != НомерЗаписи) {
            rt::get(НомерФайла, i, Буфер);
            rt::put(НомерКопии, НомерВКопии, Буфер);
            ++НомерВКопии;
        }
    }
    // A file that is not a whole number of records keeps its last bytes.
    rt::copyAfterRecords(НомерФайла, ЧислоЗаписей, НомерКопии, НомерВКопии - 1);
    rt::close(НомерКопии);
    rt::close(НомерФайла);
    // The copy takes the record file's place in one step: the file never lacks its records.
    rt::moveReplacing(ИмяКопии, ИмяФайла);
    НомерФайла = rt::freeFile();
    rt::open(ИмяФайла, rt::Mode::Random, НомерФайла, ДлинаЗаписи);
    if (НомерЗаписи != 1) {
        --НомерЗаписи;
    }
    // As at start-up, the count never falls below 1: the only record gives way to a blank one.
    ЧислоЗаписей = std::max(ЧислоЗаписей - 1, 1);
    ПоказатьЗапись();
    ОбъявитьЗапись();
}

}  // namespace recordbook
