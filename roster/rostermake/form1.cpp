/*
 * Builds a new roster from five pairs of input boxes, then fills the list from the file and not
 * from the answers, so the list shows what was really stored. Both passes run inside the
 * constructor and share one student member.
 */
#include "form1.h"

#include "roster/roster_file.h"
#include "tab_stop_delegate.h"

#include "rt/dialogs.h"
#include "rt/files.h"
#include "rt/list_box.h"
#include "rt/sequential.h"

#include <array>

namespace rostermake {

namespace {

// Where the grade starts in a list item: an inch leaves room for a surname and keeps the grade
// inside the narrow box.
constexpr int kGradeTabStopTwips = 1440;

}  // namespace

Form1::Form1(QWidget* parent) : rt::Form(parent), List1(new rt::ListBox(this)) {
    setClientSizeTwips(4680, 3195);
    List1->setObjectName("List1");
    placeTwips(List1, 480, 600, 2175, 1035);
    List1->setAccessibleName("Список группы");
    auto* delegate = new TabStopDelegate(twipsToPixelsX(kGradeTabStopTwips), List1);
    List1->setItemDelegate(delegate);
    // Has to come before Form_Load(): only rows inserted after this call get a tooltip and a
    // description.
    delegate->describeCutItems(List1);

    Form_Load();
}

void Form1::Form_Load() {
    // Output drops an earlier roster's content, even a longer one.
    rt::open(roster::path(), rt::Mode::Output, 1);
    for (int i = 0; i < 5; ++i) {
        const QString which = roster::whichStudent(i, 5);
        ТекущийСтудент.Фамилия = rt::inputBox("Фамилия", which);
        ТекущийСтудент.Оценка = rt::inputBox("Оценка", which);
        roster::writeLine(1, ТекущийСтудент);
    }
    // Closed before the same file is opened again for reading.
    rt::close(1);

    rt::open(roster::path(), rt::Mode::Input, 2);
    while (!rt::eof(2)) {
        std::array<QString, 2> items;
        rt::inputItems(2, items);
        ТекущийСтудент.Фамилия = items[0];
        ТекущийСтудент.Оценка = items[1];
        List1->addItem(ТекущийСтудент.Фамилия.text() + u'\t' + ТекущийСтудент.Оценка.text());
    }
    rt::close(2);
}

}  // namespace rostermake
