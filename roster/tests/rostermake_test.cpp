/*
 * Checks the roster rostermake writes and how its list presents it. The first tests compare file
 * bytes and item texts with values built from the same students, so a difference points to
 * padding, cutting or reading back. The later ones paint rows through the list's own delegate and
 * compare pictures, because the column layout exists only in the painting and not in the item
 * text. Answers are queued before each form is made, as its constructor asks for them.
 */
#include "roster_fixture.h"
#include "rostermake/form1.h"

#include "rt/files.h"

#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

using namespace roster_tests;

class RostermakeTest : public RosterTest {
  protected:
    std::unique_ptr<rostermake::Form1> makeRoster(const std::vector<Typed>& students) {
        answer(students);
        return std::make_unique<rostermake::Form1>();
    }
};

QString listItem(const Typed& student) {
    // 20 + 1 + 3 = 24 characters: reading back keeps the padding of both fields.
    return padded(student.surname, 20) + u'\t' + padded(student.grade, 3);
}

QStringList listItemsOf(const std::vector<Typed>& students) {
    QStringList items;
    for (const Typed& student : students) {
        items << listItem(student);
    }
    return items;
}

TEST_F(RostermakeTest, FiveStudentsMakeTheRosterAndTheList) {
    auto form = makeRoster(kFive);

    EXPECT_EQ(dialogs_.inputs(),
              (std::vector<QString>{"Фамилия", "Оценка", "Фамилия", "Оценка", "Фамилия", "Оценка",
                                    "Фамилия", "Оценка", "Фамилия", "Оценка"}));
    EXPECT_EQ(inputDescriptions(), studentsAskedFor(5));
    const QByteArray roster = bytesOf(kRoster);
    // Five lines of 30 bytes: 22 for the quoted surname, 1 for the comma, 5 for the quoted grade,
    // 2 for CR LF.
    ASSERT_EQ(roster.size(), 150);
    EXPECT_EQ(roster.first(30), cp1251("\"Иванов              \",\"5  \"\r\n"));
    EXPECT_EQ(roster, rosterOf(kFive));
    EXPECT_EQ(itemsOf(*form), listItemsOf(kFive));
    EXPECT_EQ(itemsOf(*form).first().size(), 24);
    EXPECT_EQ(fileNames(), QStringList{kRoster});
    // Shows that both passes, writing on number 1 and reading on number 2, closed their files.
    EXPECT_EQ(rt::freeFile(), 1);
    EXPECT_TRUE(dialogs_.reports().empty());

    EXPECT_EQ(form->windowTitle(), "Form1");
}

// The odd student comes third, so the lines before and after it show that it keeps its 30 bytes
// and its items end where they should.
TEST_F(RostermakeTest, OddAnswersKeepTheLineWholeAndReadBack) {
    // `typed` goes into the boxes; `surname` and `grade` are what the file and the list should
    // hold.
    struct Case {
        const char* name;
        Typed typed;
        QString surname;
        QString grade;
    };
    // Answers are cut or padded to 20 and 3 characters: the 25-letter surname loses its last five,
    // "отлично" becomes "отл". A quote is stored as typed, not doubled, so reading back must not
    // take it for the end of its field. As the 20th character it stands directly before the
    // closing quote, with no padding between.
    const std::vector<Case> cases = {
        {"both boxes cancelled", {QString(), QString()}, QString(20, u' '), "   "},
        {"25-character surname", {"Абвгдежзийклмнопрстуфхцчш", "4"}, "Абвгдежзийклмнопрсту", "4  "},
        {"grade longer than its field", {"Орлов", "отлично"}, "Орлов", "отл"},
        {"comma in the surname", {"Петров, Иван", "5"}, "Петров, Иван", "5  "},
        {"quote inside the surname", {"О\"Коннор", "3"}, "О\"Коннор", "3  "},
        {"quote before the padding", {"Ким\"", "3"}, "Ким\"", "3  "},
        {"quote as the 20th character",
         {QString(19, u'ж') + u'"', "2"},
         QString(19, u'ж') + u'"',
         "2  "},
        {"quote in the grade", {"Ли", "5\""}, "Ли", "5\" "},
        {"leading spaces", {"  Ли", " 4"}, "  Ли", " 4 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Typed> students = kFive;
        students[2] = c.typed;
        auto form = makeRoster(students);

        // The neighbours stay those of kFive, so a field that ran over its end would shift the
        // fourth and fifth items too.
        std::vector<Typed> stored = kFive;
        stored[2] = {c.surname, c.grade};
        const QByteArray roster = bytesOf(kRoster);
        EXPECT_EQ(roster.size(), 150);
        EXPECT_EQ(roster, rosterOf(stored));
        EXPECT_EQ(itemsOf(*form), listItemsOf(stored));
        EXPECT_TRUE(dialogs_.reports().empty());
    }
}

TEST_F(RostermakeTest, EarlierRosterIsReplaced) {
    struct Case {
        const char* name;
        QByteArray earlier;
    };
    // The earlier files are as long as the new roster's 150 bytes, longer at 240, and longer
    // without being a roster; anything left of them would show after the fifth line.
    const std::vector<Case> cases = {
        {"an earlier run's five", rosterOf(kThree) + rosterOf({{"Ли", "2"}, {"Ан", "3"}})},
        {"extended by rosteradd", rosterOf(kThree) + rosterOf(kFive)},
        {"not a roster at all", QByteArray(1000, 'x') + "\r\n\n\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(kRoster, c.earlier);
        auto form = makeRoster(kFive);
        EXPECT_EQ(bytesOf(kRoster), rosterOf(kFive));
        EXPECT_EQ(itemsOf(*form), listItemsOf(kFive));
        EXPECT_EQ(fileNames(), QStringList{kRoster});
    }
}

// One list row as the list's own delegate paints it, `width` pixels wide.
QImage paintedRow(const QListWidget& list, int row, int width) {
    // Filled in by hand because no view is painting: the font, metrics and palette are the list's
    // own, so the text is measured as it is in the box.
    QStyleOptionViewItem option;
    option.widget = &list;
    option.font = list.font();
    option.fontMetrics = list.fontMetrics();
    option.palette = list.palette();
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    const QModelIndex index = list.model()->index(row, 0);
    // Only the height comes from the size hint; the width is the caller's, so two rows can be
    // compared pixel by pixel.
    option.rect = QRect(0, 0, width, list.itemDelegate()->sizeHint(option, index).height());
    QImage image(option.rect.size(), QImage::Format_RGB32);
    // The same ground under each picture, so that two rows differ only where the delegate draws
    // something different.
    image.fill(Qt::white);
    QPainter painter(&image);
    list.itemDelegate()->paint(&painter, option, index);
    return image;
}

// Both stay -1 when no column differs.
struct Span {
    int first = -1;
    int last = -1;
};

// The pixel columns in which two pictures of the same size differ.
Span differingColumns(const QImage& a, const QImage& b) {
    Span span;
    for (int x = 0; x < a.width(); ++x) {
        for (int y = 0; y < a.height(); ++y) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // Columns are visited from left to right: the first difference is kept, the last
                // one moves on.
                span.first = span.first < 0 ? x : span.first;
                span.last = x;
                // One differing pixel settles the column.
                break;
            }
        }
    }
    return span;
}

// Where each grade is drawn: the columns in which a row differs from the same row without its
// grade. The rows hold surnames from short to full width.
TEST_F(RostermakeTest, GradesLineUpInOneColumnInsideTheBox) {
    auto form = makeRoster({{"Ли", "5"},
                            {"Иванов", "4"},
                            {"Кузнецова-Петрова", "3"},
                            {"Константинопольский", "2"},
                            {QString(20, u'Ш'), "отл"}});
    auto* list = form->findChild<QListWidget*>("List1");
    // Taken before the loop, which lengthens the list; the copy of row 2 then lies at 2 + 5 = 7.
    const int rows = list->count();
    for (int row = 0; row < rows; ++row) {
        // The first 21 characters are the padded surname and the TAB. Three spaces take the
        // grade's place, so the copy is laid out alike and only the grade's pixels differ.
        list->addItem(list->item(row)->text().first(21) + "   ");
    }
    // The room for text when the vertical scroll bar shows, as it does for five rows.
    const int room = list->width() - 2 * list->frameWidth() -
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);

    std::vector<Span> grades;
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE(list->item(row)->text().toStdString());
        // 400 pixels give a grade that starts too far right the space to be drawn, so that it is
        // found and measured against `room`.
        Span grade =
            differingColumns(paintedRow(*list, row, 400), paintedRow(*list, row + rows, 400));
        ASSERT_GE(grade.first, 0) << "no grade drawn";
        EXPECT_LT(grade.last, room) << "the grade is cut off by the box";
        grades.push_back(grade);
    }
    for (const Span& grade : grades) {
        // Surnames from two letters to twenty wide ones must not move the start of the grade.
        EXPECT_EQ(grade.first, grades.front().first);
    }

    // The scroll bar's range is settled by the layout of a shown window, so the form is shown
    // before it is read.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "the items are wider than the box";
}

// A surname cut to end before the grade column can be read whole in its item's tooltip and, by a
// screen reader, in its description; an item shown whole needs neither.
TEST_F(RostermakeTest, CutItemCarriesItsWholeTextAsTooltipAndDescription) {
    // Three surnames too wide for the first column alternate with two that fit, so a text set on
    // the wrong row is noticed.
    const std::vector<Typed> students = {{"Римский-Корсаков", "5"},
                                         {"Ли", "4"},
                                         {QString(20, u'Ш'), "отл"},
                                         {"Иванов", ""},
                                         {"Константинопольский", "2"}};
    auto form = makeRoster(students);
    auto* list = form->findChild<QListWidget*>("List1");
    EXPECT_EQ(itemsOf(*form), listItemsOf(students));
    // Surname and grade are joined by one space, without the padding that the item text keeps.
    const std::vector<QString> whole = {"Римский-Корсаков 5", "", QString(20, u'Ш') + " отл", "",
                                        "Константинопольский 2"};
    for (int row = 0; row < list->count(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list->item(row)->toolTip(), whole[static_cast<size_t>(row)]);
        EXPECT_EQ(list->item(row)->data(Qt::AccessibleDescriptionRole).toString(),
                  whole[static_cast<size_t>(row)]);
    }
}

}  // namespace
