#include "record_book_test.h"

#include <QApplication>
#include <QLabel>

namespace recordbook::testing {
namespace {

using RecordBookWindow = RecordBookTest;

QString textOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    auto* push = qobject_cast<QAbstractButton*>(widget);
    return push != nullptr ? push->text() : QString();
}

TEST_F(RecordBookWindow, StartUpCountsRecordsByRoundingTheLength) {
    struct Case {
        qsizetype bytes;
        int records;
    };
    const std::vector<Case> cases{{0, 1}, {11, 1}, {12, 1}, {34, 1}, {35, 2}, {46, 2}, {69, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        writeFile(kRecordFile, (kThreeRecords + kThreeRecords).left(c.bytes));
        start();
        EXPECT_EQ(recordsToLast(), c.records);
        EXPECT_EQ(bytesOf(kRecordFile).size(), c.bytes);
    }
}

TEST_F(RecordBookWindow, MissingFileIsCreatedEmptyAndShowsABlankRecord) {
    start();
    EXPECT_EQ(fileNames(), QStringList{kRecordFile});
    EXPECT_EQ(bytesOf(kRecordFile), QByteArray());
    EXPECT_EQ(shown(), (Shown{"", "", ""}));
    EXPECT_EQ(recordsToLast(), 1);
}

TEST_F(RecordBookWindow, ShowsTheFirstRecordTrimmedWithItsSurnameAsTitle) {
    writeFile(kRecordFile, record("  Иванов", " 5") + kPetrov);
    start();
    EXPECT_EQ(shown(), (Shown{"Иванов", "5", "Иванов"}));
}

TEST_F(RecordBookWindow, PartialLastRecordShowsWhatItHoldsAndIsStoredWhole) {
    QByteArray partial = rt::cp1251::encode(u"Кузнецова-Петровская").left(12);
    writeFile(kRecordFile, kIvanov + partial);
    start();
    dialogs_.answerMessages({rt::kOk});
    click(1);
    EXPECT_EQ(shown(), (Shown{"Кузнецова-Пе", "", "Кузнецова-Пе"}));
    click(1);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"Это последняя запись"});
    click(0);
    EXPECT_EQ(bytesOf(kRecordFile), kIvanov + record("Кузнецова-Пе", ""));
}

TEST_F(RecordBookWindow, ControlsHaveTheirTextsAndPlaces) {
    start();
    EXPECT_EQ(form_->size(), QSize(form_->twipsToPixelsX(4290), form_->twipsToPixelsY(2010)));
    auto inTwips = [&](int left, int top, int width, int height) {
        return QRect(form_->twipsToPixelsX(left), form_->twipsToPixelsY(top),
                     form_->twipsToPixelsX(width), form_->twipsToPixelsY(height));
    };
    struct Control {
        QWidget* widget;
        QString text;
        QRect place;
    };
    const std::vector<Control> controls{
        {form_->findChild<QLabel*>("Label1"), "Фамилия", inTwips(0, 0, 1215, 375)},
        {box("Text1"), "", inTwips(1440, 0, 1335, 495)},
        {form_->findChild<QLabel*>("Label2"), "Оценка", inTwips(0, 480, 1215, 375)},
        {box("Text2"), "", inTwips(1440, 480, 1335, 495)},
        {button(0), "Назад", inTwips(0, 1080, 1335, 375)},
        {button(1), "Далее", inTwips(1320, 1080, 1335, 375)},
        {button(2), "Новая запись", inTwips(2640, 1080, 1335, 375)},
        {button(3), "Записать", inTwips(0, 1440, 1335, 375)},
        {button(4), "Удалить", inTwips(1320, 1440, 1335, 375)},
        {button(5), "Закрыть", inTwips(2640, 1440, 1335, 375)},
    };
    for (const Control& control : controls) {
        SCOPED_TRACE(control.text.toStdString());
        EXPECT_EQ(textOf(control.widget), control.text);
        EXPECT_EQ(control.widget->geometry(), control.place);
    }
}

TEST_F(RecordBookWindow, FocusStartsOnBackAndTabSkipsTheLabels) {
    start();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
    EXPECT_EQ(textOf(QApplication::focusWidget()), "Назад");

    // A box by its name, a button by its caption.
    auto nameOf = [](QWidget* widget) {
        return qobject_cast<QLineEdit*>(widget) != nullptr ? widget->objectName() : textOf(widget);
    };
    std::vector<QString> visited;
    for (int step = 0; step < 8; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(nameOf(QApplication::focusWidget()));
    }
    const std::vector<QString> expected{"Далее", "Новая запись", "Записать", "Text1",
                                        "Text2", "Удалить",      "Закрыть",  "Назад"};
    EXPECT_EQ(visited, expected);
}

TEST_F(RecordBookWindow, IndexOutsideTheArrayDoesNothing) {
    writeFile(kRecordFile, kThreeRecords);
    start();
    type("Text1", "Орлов");
    auto* group = form_->findChild<QButtonGroup*>("Command1");
    for (int index : {-1, 6, 100}) {
        emit group->idClicked(index);
    }
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(bytesOf(kRecordFile), kThreeRecords);
    EXPECT_EQ(shown(), (Shown{"Орлов", "5", "Иванов"}));
}

}  // namespace
}  // namespace recordbook::testing
