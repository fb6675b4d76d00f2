/*
 * Extends the roster from within the constructor: three pairs of input boxes are answered and
 * written before the window can show. The one student member is reused for each line, its
 * fixed-width fields padding or cutting what was typed.
 */
#include "form1.h"

#include "roster/roster_file.h"

#include "rt/counted.h"
#include "rt/dialogs.h"
#include "rt/files.h"
#include "rt/filesystem.h"
#include "rt/paths.h"

namespace rosteradd {

Form1::Form1(QWidget* parent) : rt::Form(parent) {
    setClientSizeTwips(4680, 3195);

    Form_Load();
}

void Form1::Form_Load() {
    // Append keeps the lines already there and creates a missing roster.
    rt::open(roster::path(), rt::Mode::Append, 1);
    for (int i = 0; i < 3; ++i) {
        const QString which = roster::whichStudent(i, 3);
        ТекущийСтудент.Фамилия = rt::inputBox("Введите фамилию", which);
        ТекущийСтудент.Оценка = rt::inputBox("Введите оценку", which);
        roster::writeLine(1, ТекущийСтудент);
    }
    // Closed before the length is taken below, so that it includes the new lines.
    rt::close(1);

    // The window shows nothing of it; a screen reader reads what was added with the window.
    setAccessibleDescription(QStringLiteral("%1: добавлено %2, в файле %3")
                                 .arg(rt::shownPath(roster::path()), rt::counted(3, rt::kLines),
                                      rt::counted(rt::fileLength(roster::path()), rt::kBytes)));
}

}  // namespace rosteradd
