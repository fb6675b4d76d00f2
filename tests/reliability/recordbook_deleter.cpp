// The record book, deleting: the kill test starts it on a folder of its own and kills it while it
// deletes, at a moment of its choosing.
//
//   recordbook_deleter FOLDER DELETIONS
//
// It opens the record book on FOLDER's record file, prints "deleting" once the window is up, then
// presses "Удалить" DELETIONS times, answering Yes to every question. It ends with 0, or with the
// runtime's error number after its report.
#include "recordbook/form1.h"

#include "rt/detail/files/host_name.h"
#include "rt/dialogs.h"
#include "rt/error.h"
#include "rt/files.h"
#include "rt/paths.h"
#include "rt/program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>

#include <cstdio>
#include <cstdlib>

namespace {

class AnswerYes final : public rt::Dialogs {
  public:
    int messageBox(const QString&, int) override { return rt::kYes; }
    QString inputBox(const QString&, const QString&) override { return QString(); }
    void report(const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        reported = true;
    }
    bool reported = false;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: recordbook_deleter FOLDER DELETIONS\n");
        return 2;
    }
    rt::testing::setProgramDirectory(rt::sys::decodedName(argv[1]));
    AnswerYes dialogs;
    rt::testing::setDialogs(&dialogs);
    const int deletions = std::atoi(argv[2]);
    try {
        recordbook::Form1 form;
        form.show();
        QAbstractButton* remove = form.findChild<QButtonGroup*>("Command1")->button(4);
        std::puts("deleting");
        std::fflush(stdout);
        for (int i = 0; i < deletions && !dialogs.reported; ++i) {
            remove->click();
        }
        if (dialogs.reported) {
            return 1;
        }
        rt::closeAll();
    } catch (const rt::RuntimeError& error) {
        return rt::report(error);
    }
    return 0;
}
