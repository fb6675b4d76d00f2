/*
 * Edits one text file, help.txt in the program directory, in a window with a text box and a save
 * button. Building the form loads the file; the button and the closing question both save through
 * Запись. The document's modified flag links them: saving clears it, and closing asks only while
 * it is set.
 */
#include "form1.h"

#include "rt/dialogs.h"
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/paths.h"
#include "rt/sequential.h"

#include <QCloseEvent>
#include <QPushButton>

namespace helpedit {

Form1::Form1(QWidget* parent)
    : rt::Form(parent), RichTextBox1(new RichTextBox(this)), Command1(new QPushButton(this)) {
    setClientSizeTwips(4680, 3195);
    RichTextBox1->setObjectName("RichTextBox1");
    placeTwips(RichTextBox1, 120, 120, 2295, 2775);
    RichTextBox1->setAccessibleName("Текст справки");
    Command1->setObjectName("Command1");
    placeTwips(Command1, 2640, 120, 1815, 495);
    setTabOrder(RichTextBox1, Command1);

    connect(Command1, &QPushButton::clicked, this, guarded(&Form1::Command1_Click));

    Form_Initialize();
}

void Form1::Form_Initialize() {
    Command1->setText("Сохранить");
    setWindowTitle("Файл последовательного доступа");
    // The number and the path are kept for later saves, so both must be set before Открытие uses
    // them. Each use closes the file again, which lets one number serve throughout.
    НомерФайла = rt::freeFile();
    ИмяФайла = rt::programDirectory() + "\\help.txt";
    Открытие();
}

void Form1::Command1_Click() {
    Запись();
    announce("Справка сохранена");
}

// Closing asks before typing not yet saved is lost, as editors do: Yes saves as "Сохранить" does.
void Form1::closeEvent(QCloseEvent* event) {
    bool closing = true;
    if (RichTextBox1->document()->isModified()) {
        rt::runHandler([&] { closing = rt::maybeSave([this] { Запись(); }); });
    }
    if (!closing) {
        event->ignore();
        return;
    }
    rt::Form::closeEvent(event);
}

void Form1::Открытие() {
    rt::open(ИмяФайла, rt::Mode::Input, НомерФайла);
    // The length is asked of the open file, so the whole text is read in one call.
    RichTextBox1->setFileText(rt::inputChars(НомерФайла, rt::length(НомерФайла)));
    rt::close(НомерФайла);
}

void Form1::Запись() {
    rt::open(ИмяФайла, rt::Mode::Output, НомерФайла);
    rt::print(НомерФайла, {RichTextBox1->fileText()});
    rt::close(НомерФайла);
    // Comes last, so that an error thrown while writing leaves the text marked as unsaved.
    RichTextBox1->document()->setModified(false);
}

}  // namespace helpedit
