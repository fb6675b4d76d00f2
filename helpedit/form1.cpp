#include "form1.h"

#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/paths.h"
#include "rt/sequential.h"

#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

namespace helpedit {

namespace {

// The box knows only paragraphs, and it would turn a lone CR or LF into one as well. So only the
// file's CR LF pairs become paragraph breaks; a lone LF goes in as a line separator (what
// Shift+Enter types) and a lone CR as its visible symbol. Neither character fits the code page,
// so nothing else the box could hold comes back as a CR or LF.
constexpr QChar kLoneLineFeed = QChar::LineSeparator;
constexpr QChar kLoneCarriageReturn = u'\u240D';

QString boxTextOf(const QString& fileText) {
    QString box;
    box.reserve(fileText.size());
    for (qsizetype i = 0; i < fileText.size(); ++i) {
        QChar c = fileText[i];
        if (c == u'\r' && i + 1 < fileText.size() && fileText[i + 1] == u'\n') {
            box += u'\n';
            ++i;
        } else if (c == u'\r') {
            box += kLoneCarriageReturn;
        } else if (c == u'\n') {
            box += kLoneLineFeed;
        } else {
            box += c;
        }
    }
    return box;
}

// The paragraphs joined by CR LF. Read block by block: toPlainText() would also turn no-break
// spaces into spaces.
QString fileTextOf(const QTextDocument& document) {
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            text += u"\r\n";
        }
        text += block.text();
    }
    text.replace(kLoneLineFeed, u'\n');
    text.replace(kLoneCarriageReturn, u'\r');
    return text;
}

}  // namespace

Form1::Form1(QWidget* parent)
    : rt::Form(parent), RichTextBox1(new QTextEdit(this)), Command1(new QPushButton(this)) {
    setClientSizeTwips(4680, 3195);
    RichTextBox1->setObjectName("RichTextBox1");
    RichTextBox1->setAcceptRichText(false);
    // Lines wrap between words only: breaking a long run without spaces anywhere makes the box
    // lay a large text out for minutes.
    RichTextBox1->setWordWrapMode(QTextOption::WordWrap);
    placeTwips(RichTextBox1, 120, 120, 2295, 2775);
    Command1->setObjectName("Command1");
    placeTwips(Command1, 2640, 120, 1815, 495);
    setTabOrder(RichTextBox1, Command1);

    connect(Command1, &QPushButton::clicked, this, guarded(&Form1::Command1_Click));

    Form_Initialize();
}

void Form1::Form_Initialize() {
    Command1->setText("Сохранить");
    setWindowTitle("Файл последовательного доступа");
    НомерФайла = rt::freeFile();
    ИмяФайла = rt::programDirectory() + "\\help.txt";
    Открытие();
}

void Form1::Command1_Click() {
    Запись();
}

void Form1::Открытие() {
    rt::open(ИмяФайла, rt::Mode::Input, НомерФайла);
    QString text = rt::inputChars(НомерФайла, rt::length(НомерФайла));
    RichTextBox1->setPlainText(boxTextOf(text));
    rt::close(НомерФайла);
}

void Form1::Запись() {
    rt::open(ИмяФайла, rt::Mode::Output, НомерФайла);
    rt::print(НомерФайла, {fileTextOf(*RichTextBox1->document())});
    rt::close(НомерФайла);
}

}  // namespace helpedit
