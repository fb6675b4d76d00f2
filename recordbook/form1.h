#pragma once

#include "rt/form.h"
#include "rt/text_box.h"
#include "students/student.h"

#include <QString>

class QButtonGroup;
class QCloseEvent;
class QLabel;

namespace recordbook {

// The record book: one student of the record file on show at a time, to browse, edit, add and
// delete.
class Form1 : public rt::Form {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void addCommand1(int index);
    void Form_Initialize();
    void Command1_Click(qint16 Index);
    void ПоказатьЗапись();
    void ЗаписатьЗапись();
    void УдалитьЗапись();
    // What typing would be lost: asked where the boxes differ from the record, Yes stores them.
    // False where the answer is Cancel.
    bool maybeSave();
    // Tells a screen reader user the record on show and its place.
    void ОбъявитьЗапись();

    QButtonGroup* Command1;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    rt::TextBox* Text1 = nullptr;
    rt::TextBox* Text2 = nullptr;

    students::Студент Буфер;
    // What the boxes held when the record was last shown or stored: anything else is typing.
    students::Студент Показано;
    qint32 ДлинаЗаписи = 0;
    qint32 НомерЗаписи = 0;
    qint32 ЧислоЗаписей = 0;
    QString ИмяФайла;
    qint16 НомерФайла = 0;
};

}  // namespace recordbook
