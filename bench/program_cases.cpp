#include "cases.h"
#include "inputs.h"
#include "measure.h"
#include "plain_windows.h"

#include "helpedit/form1.h"
#include "recordbook/form1.h"
#include "spacesqueeze/form1.h"

#include "rt/dialogs.h"
#include "rt/filesystem.h"
#include "rt/paths.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QLineEdit>

#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace bench {

namespace {

// Every message box answered Yes; a runtime report is a failed measurement.
class AnswerYes final : public rt::Dialogs {
  public:
    int messageBox(const QString&, int) override { return rt::kYes; }
    QString inputBox(const QString&, const QString&) override { return {}; }
    void report(const QString& text) override { failure_ = text; }
    [[nodiscard]] const QString& failure() const { return failure_; }

  private:
    QString failure_;
};

// A program run in `folder`, its program directory, with every box answered Yes.
class ProgramFolder {
  public:
    explicit ProgramFolder(const std::filesystem::path& folder) : folder_(qtPath(folder)) {
        rt::testing::setProgramDirectory(folder_);
        rt::testing::setDialogs(&answers_);
    }
    ~ProgramFolder() {
        rt::testing::setDialogs(nullptr);
        rt::testing::setProgramDirectory({});
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    [[nodiscard]] const QString& path() const { return folder_; }
    [[nodiscard]] QString pathOf(const QString& name) const { return folder_ + "/" + name; }

    // Throws when the runtime reported an error.
    void check() const {
        if (!answers_.failure().isEmpty()) {
            throw std::runtime_error(answers_.failure().toStdString());
        }
    }

  private:
    QString folder_;
    AnswerYes answers_;
};

void expect(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

QAbstractButton* command1(QWidget& form, int index) {
    auto* buttons = form.findChild<QButtonGroup*>("Command1");
    expect(buttons != nullptr && buttons->button(index) != nullptr, "no Command1 button");
    return buttons->button(index);
}

// The spacesqueeze pass, all of it in the window's creation.
double squeeze(const std::filesystem::path& folder) {
    ProgramFolder program(folder);
    std::optional<spacesqueeze::Form1> form;
    double seconds = secondsOf([&] { form.emplace(); });
    program.check();
    expect(rt::existingName(program.pathOf("gametemp.txt")).isEmpty(), "gametemp.txt is left");
    return seconds;
}

// "Удалить" on the middle record of the record file; the window gets there by "Далее", untimed.
double deleteRecord(const std::filesystem::path& folder) {
    ProgramFolder program(folder);
    const QString file = program.pathOf("ГруппаМенежмент");
    const qint64 records = rt::fileLength(file) / inputs::kRecordLength;
    const auto deleted = static_cast<int>(records / 2);
    recordbook::Form1 form;
    form.show();
    QAbstractButton* next = command1(form, 1);
    for (int record = 1; record < deleted; ++record) {
        next->click();
    }
    expect(form.windowTitle() == inputs::surnameOf(deleted), "not on the record");
    double seconds = secondsOf([&] { command1(form, 4)->click(); });
    program.check();
    expect(form.windowTitle() == inputs::surnameOf(deleted - 1),
           "the record before the deleted one is not on show");
    expect(rt::fileLength(file) == (records - 1) * inputs::kRecordLength,
           "the record file has not lost one record");
    return seconds;
}

// "Записать" on record 1 of the record file, from the click until it returns (the record on
// disk), again and again, each time with another surname typed in.
double storeRecord(const std::filesystem::path& folder) {
    ProgramFolder program(folder);
    recordbook::Form1 form;
    form.show();
    auto* surname = form.findChild<QLineEdit*>("Text1");
    expect(surname != nullptr, "no Text1");
    int stores = 0;
    return medianOf(3, 25, [&] {
        surname->setText(inputs::surnameOf(++stores));
        double seconds = secondsOf([&] { command1(form, 3)->click(); });
        program.check();
        return seconds;
    });
}

// Times the record book's start-up, up to its first record on show, again and again.
double openRecordBook(const std::filesystem::path& folder) {
    ProgramFolder program(folder);
    return medianOf(2, 15, [&] {
        std::unique_ptr<recordbook::Form1> form;
        double seconds = secondsOf([&] { form = std::make_unique<recordbook::Form1>(); });
        program.check();
        expect(form->windowTitle() == inputs::surnameOf(1), "record 1 is not on show");
        form->close();
        return seconds;
    });
}

// Times a window from its creation to its first paint, again and again.
template <class Window>
double firstPaint(const std::filesystem::path& folder) {
    ProgramFolder program(folder);
    return medianOf(2, 25, [&] {
        std::unique_ptr<Window> window;
        double seconds = secondsOf([&] {
            if constexpr (std::is_constructible_v<Window, QString>) {
                window = std::make_unique<Window>(program.path());
            } else {
                window = std::make_unique<Window>();
            }
            showUntilPainted(*window);
        });
        program.check();
        window->close();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return seconds;
    });
}

}  // namespace

std::vector<ChildCase> programCases() {
    return {
        {"squeeze", true, &squeeze},
        {"delete", true, &deleteRecord},
        {"store", true, &storeRecord},
        {"open", true, &openRecordBook},
        {"window-recordbook", true, &firstPaint<recordbook::Form1>},
        {"window-recordbook-plain", true, &firstPaint<PlainRecordBook>},
        {"window-helpedit", true, &firstPaint<helpedit::Form1>},
        {"window-helpedit-plain", true, &firstPaint<PlainHelpEdit>},
    };
}

}  // namespace bench
