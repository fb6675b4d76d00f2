#pragma once

#include "helpedit/rich_text_box.h"
#include "rt/form.h"

class QCloseEvent;
class QPushButton;

namespace helpedit {

// The help text editor: "help.txt" loaded whole into the box at start-up, saved on demand.
class Form1 : public rt::Form {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Form_Initialize();
    void Command1_Click();
    void Открытие();
    void Запись();

    RichTextBox* RichTextBox1;
    QPushButton* Command1;

    QString ИмяФайла;
    qint16 НомерФайла = 0;
};

}  // namespace helpedit
