/*
 * Turns a button array's name and an index into a real mouse click, or a test failure when that
 * index has no button.
 */
#include "program_fixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QTest>

namespace reliability {

void clickButton(QWidget* window, const char* array, int index) {
    QAbstractButton* button = window->findChild<QButtonGroup*>(array)->button(index);
    if (button == nullptr) {
        ADD_FAILURE() << "no button " << array << "(" << index << ")";
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace reliability
