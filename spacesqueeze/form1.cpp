#include "form1.h"

#include "rt/counted.h"
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/paths.h"
#include "rt/records.h"

namespace spacesqueeze {

namespace {

constexpr unsigned char kSpace = 32;

}  // namespace

Form1::Form1(QWidget* parent) : rt::Form(parent) {
    setClientSizeTwips(4680, 3195);
    Form_Load();
}

void Form1::Form_Load() {
    QString source = rt::programDirectory() + "\\Game.txt";
    QString target = rt::programDirectory() + "\\gametemp.txt";
    rt::open(source, rt::Mode::Binary, 1);
    // A run killed half way leaves its temporary file; binary mode would keep its old tail. Only
    // the program that holds "Game.txt" open takes it away: never another's unfinished copy.
    if (!rt::existingName(target).isEmpty()) {
        rt::remove(target);
    }
    rt::open(target, rt::Mode::Binary, 2);

    qint64 readPosition = 1;
    qint64 writePosition = 0;
    qint64 spaceRun = 0;
    qint64 sourceLength = rt::length(1);
    while (readPosition <= sourceLength) {
        unsigned char currentByte = rt::getByte(1, readPosition);
        if (currentByte == kSpace) {
            if (spaceRun == 0) {
                ++writePosition;
                rt::putByte(2, writePosition, currentByte);
            }
            ++spaceRun;
        } else {
            ++writePosition;
            rt::putByte(2, writePosition, currentByte);
            spaceRun = 0;
        }
        ++readPosition;
    }
    rt::close(2);
    rt::close(1);

    rt::copyReplacing(target, source);
    rt::remove(target);

    // The window shows nothing of it; a screen reader reads what was done with the window.
    setAccessibleDescription(
        QStringLiteral("Game.txt: %1 → %2, пробелы сжаты")
            .arg(rt::counted(sourceLength, rt::kBytes), rt::counted(writePosition, rt::kBytes)));
}

}  // namespace spacesqueeze
