/*
 * Builds two widget windows entirely in their constructors: controls placed from twip coordinates
 * first, then texts decoded from a file in the given folder. A file that cannot be opened or read
 * makes the constructor throw, so a window that exists already shows its data. Showing it is a
 * separate step, in which the event loop is pumped until a paint event reaches the window.
 */
#include "plain_windows.h"

#include "paint_watch.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextEdit>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace bench {

namespace {

// A twip is 1/1440 inch, so 1335 twips at 96 dpi give 1335 * 96 / 1440 = 89 pixels. Halves round
// away from zero.
int pixels(int twips, int dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

// Takes twips; horizontal and vertical values are scaled by their own dpi, since the two may
// differ.
void place(QWidget* control, int left, int top, int width, int height) {
    int x = control->logicalDpiX();
    int y = control->logicalDpiY();
    control->setGeometry(pixels(left, x), pixels(top, y), pixels(width, x), pixels(height, y));
}

// The face and size the programs' windows use.
void setFace(QWidget* window) {
    QFont face(QStringLiteral("DejaVu Sans"), 8);
    face.setStyleHint(QFont::SansSerif);
    window->setFont(face);
}

void resizeTwips(QWidget* window, int width, int height) {
    window->resize(pixels(width, window->logicalDpiX()), pixels(height, window->logicalDpiY()));
}

// windows-1251 has one byte per character, so byte offsets in a record are also character offsets
// in the decoded text.
QString decoded(const QByteArray& bytes) {
    QStringDecoder decoder("windows-1251");
    return decoder(bytes);
}

// Reaching the end early is no error: the result is then shorter than `count`, or empty for an
// empty file.
QByteArray readOrThrow(QFile& file, qint64 count) {
    QByteArray bytes = file.read(count);
    if (file.error() != QFile::NoError) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    return bytes;
}

}  // namespace

PlainRecordBook::PlainRecordBook(const QString& folder) {
    setFace(this);
    resizeTwips(this, 4290, 2010);
    auto* label1 = new QLabel(this);
    auto* label2 = new QLabel(this);
    auto* text1 = new QLineEdit(this);
    auto* text2 = new QLineEdit(this);
    auto* buttons = new QButtonGroup(this);
    // Left and top of each button in twips, three to a row; the index is also the button's id in
    // the group and picks its caption.
    const std::array<std::array<int, 2>, 6> places{
        {{0, 1080}, {1320, 1080}, {2640, 1080}, {0, 1440}, {1320, 1440}, {2640, 1440}}};
    const std::array<const char*, 6> captions{"Назад",    "Далее",   "Новая запись",
                                              "Записать", "Удалить", "Закрыть"};
    for (int index = 0; index < 6; ++index) {
        auto* button = new QPushButton(captions[static_cast<size_t>(index)], this);
        const auto& at = places[static_cast<size_t>(index)];
        place(button, at[0], at[1], 1335, 375);
        buttons->addButton(button, index);
    }
    place(label1, 0, 0, 1215, 375);
    place(text1, 1440, 0, 1335, 495);
    place(label2, 0, 480, 1215, 375);
    place(text2, 1440, 480, 1335, 495);
    // Tab order differs from creation order: the last two buttons come after the text boxes.
    const std::array<QWidget*, 10> tabOrder{buttons->button(0),
                                            buttons->button(1),
                                            buttons->button(2),
                                            buttons->button(3),
                                            label1,
                                            label2,
                                            text1,
                                            text2,
                                            buttons->button(4),
                                            buttons->button(5)};
    for (size_t i = 1; i < tabOrder.size(); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }

    QFile file(folder + "/ГруппаМенежмент");
    // ReadWrite creates a missing file, so a first start gets an empty record, not an exception.
    if (!file.open(QIODevice::ReadWrite)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    // Records are 23 bytes long. The count is rounded to the nearest whole record and is at least
    // 1: 46 bytes give 2, an empty file gives 1.
    recordCount_ = std::max<qint64>(1, std::lround(static_cast<double>(file.size()) / 23));
    QString record = decoded(readOrThrow(file, 23));
    // The first 20 characters fill the first box and the remaining 3 the second, with padding
    // trimmed. A short record just leaves them shorter or empty.
    text1->setText(record.left(20).trimmed());
    text2->setText(record.mid(20).trimmed());
    setWindowTitle(text1->text());
    label1->setText("Фамилия");
    label2->setText("Оценка");
}

PlainHelpEdit::PlainHelpEdit(const QString& folder) {
    setFace(this);
    resizeTwips(this, 4680, 3195);
    auto* box = new QTextEdit(this);
    box->setAcceptRichText(false);
    place(box, 120, 120, 2295, 2775);
    auto* save = new QPushButton("Сохранить", this);
    place(save, 2640, 120, 1815, 495);
    setTabOrder(box, save);
    setWindowTitle("Файл последовательного доступа");

    QFile file(folder + "/help.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    // The size in bytes is an upper bound here, since Text mode turns CR LF into a single newline
    // while reading.
    box->setPlainText(decoded(readOrThrow(file, file.size())));
}

void showUntilPainted(QWidget& window) {
    PaintWatch watch;
    // The filter has to be in place before show(), or a paint delivered early would be missed and
    // the loop would wait for another.
    window.installEventFilter(&watch);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!watch.painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Gives up after 10 s, so a window that never gets a paint event ends in an exception and
        // not in an endless loop.
        if (waited.elapsed() > 10'000) {
            throw std::runtime_error("the window was never painted");
        }
    }
    window.removeEventFilter(&watch);
}

}  // namespace bench
