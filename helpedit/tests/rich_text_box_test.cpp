/*
 * Exercises the text box alone, with no form and no file on disk: a text goes in through
 * setFileText() and must come out of fileText() unchanged, however it was cut into paragraphs. One
 * test runs through shapes of long lines. The others start from a line of 3000 letters held as
 * three paragraphs and edit around its first cut with keys, undo and the clipboard. Their expected
 * texts are built by file offset, so a cut that reached the file would show up as an extra CR LF.
 */
#include "helpedit/rich_text_box.h"

#include "rt/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>

namespace {

using helpedit::RichTextBox;

// `count` characters of a repeating run of Russian letters, a space every `word` of them (none
// when 0).
QString letters(qsizetype count, int word = 0) {
    QString text;
    for (qsizetype i = 0; i < count; ++i) {
        // With word 7 the spaces fall at indexes 6, 13, 20 and so on. The other letters follow the
        // index modulo 32, so a lost or swapped piece shows in a comparison.
        text += word > 0 && i % word == word - 1 ? QChar(u' ')
                                                 : QChar(static_cast<char16_t>(u'а' + i % 32));
    }
    return text;
}

int longestParagraph(const RichTextBox& box) {
    int longest = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        // A block's length counts its paragraph separator, which the limit on a paragraph does
        // not.
        longest = std::max(longest, block.length() - 1);
    }
    return longest;
}

TEST(RichTextBoxTest, LongLinesOfEveryShapeComeBackExactly) {
    struct Case {
        const char* name;
        QString text;
    };
    const std::vector<Case> cases = {
        {"one line of words", letters(5000, 7)},
        {"one line with no space", letters(5000)},
        {"lines of lone LF", (letters(70, 9) + "\n").repeated(60)},
        {"lone LF and lone CR only", QString("\n\r").repeated(1500)},
        {"a long line between short ones", "начало\r\n" + letters(3001, 11) + "\r\nконец\r\n"},
        {"no-break spaces", QString(u'\u00A0').repeated(2500) + "\r\n"},
        {"a space just past the reach", letters(1000) + " " + letters(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextBox box;
        box.setFileText(c.text);
        EXPECT_EQ(box.fileText(), c.text);
        // Repeats kLongestParagraph, which is private to the box's source: change the two
        // together.
        EXPECT_LE(longestParagraph(box), 1000);
        // If loading could be undone, the marks would come off the paragraphs and each cut would
        // read as a line end.
        EXPECT_FALSE(box.document()->isUndoAvailable());
    }
}

class EditTest : public ::testing::Test {
  protected:
    // One line of 3000 letters without a space: cut into paragraphs at 1000 and 2000.
    void SetUp() override {
        line_ = letters(3000);
        box_.setFileText(line_);
        // The edits below count on these cuts; a failure here keeps the test body from running.
        ASSERT_EQ(box_.document()->blockCount(), 3);
    }
    // The cursor at `offset` characters into the second paragraph (file offset 1000 + offset).
    void placeInSecond(int offset) {
        QTextCursor cursor = box_.textCursor();
        // The separator before the second paragraph takes a position in the box but not in the
        // file, so offset 0 is box position 1001 and file offset 1000.
        cursor.setPosition(box_.document()->findBlockByNumber(1).position() + offset);
        box_.setTextCursor(cursor);
    }
    QString withAt(qsizetype at, const QString& inserted) const {
        return QString(line_).insert(at, inserted);
    }

    QString line_;
    RichTextBox box_;
};

TEST_F(EditTest, EnterInACutLineMakesALineEndThereAndOneUndoTakesItBack) {
    // The start, the inside and the very end of the second paragraph; at either end, Enter leaves
    // an empty paragraph beside the cut.
    for (int offset : {0, 10, 1000}) {
        SCOPED_TRACE(offset);
        placeInSecond(offset);
        QTest::keyClick(&box_, Qt::Key_Return);
        EXPECT_EQ(box_.fileText(), withAt(1000 + offset, "\r\n"));
        QTest::keyClick(&box_, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box_.fileText(), line_);
        EXPECT_EQ(box_.document()->blockCount(), 3);
        // Redo has to bring back the cleared join as well as the split, or the line end would be
        // missing from the file's text.
        QTest::keyClick(&box_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(box_.fileText(), withAt(1000 + offset, "\r\n"));
        box_.document()->undo();
    }
}

TEST_F(EditTest, TypingAndJoiningAtACutChangeOnlyWhatTheyShow) {
    placeInSecond(0);
    QTest::sendKeyEvent(QTest::Click, &box_, Qt::Key_unknown, QStringLiteral("ж"), Qt::NoModifier);
    EXPECT_EQ(box_.fileText(), withAt(1000, "ж"));
    box_.document()->undo();

    // Backspace at the cut joins two paragraphs that the file has as one line already.
    placeInSecond(0);
    QTest::keyClick(&box_, Qt::Key_Backspace);
    // The joined paragraph has 2000 letters: the limit holds for loaded and pasted text, and
    // editing does not cut again.
    EXPECT_EQ(box_.document()->blockCount(), 2);
    EXPECT_EQ(box_.fileText(), line_);
    box_.document()->undo();
    EXPECT_EQ(box_.document()->blockCount(), 3);
    EXPECT_EQ(box_.fileText(), line_);
}

TEST_F(EditTest, CopiedAcrossACutAndPastedTheTextHasNoLineEnd) {
    placeInSecond(5);
    QTextCursor cursor = box_.textCursor();
    cursor.setPosition(box_.document()->findBlockByNumber(1).position() - 5,
                       QTextCursor::KeepAnchor);
    box_.setTextCursor(cursor);
    box_.copy();
    // Four letters before the cut and five after it: the cut is one place for the cursor.
    EXPECT_EQ(QApplication::clipboard()->text(), line_.mid(996, 9));

    // Moving without KeepAnchor drops the selection, so the paste adds to the end and replaces
    // nothing.
    cursor.movePosition(QTextCursor::End);
    box_.setTextCursor(cursor);
    box_.paste();
    EXPECT_EQ(box_.fileText(), line_ + line_.mid(996, 9));
}

TEST_F(EditTest, PastedLinesEndInLineEndsAndALongOneIsCut) {
    const QString pasted = "один\r\nдва\n" + letters(2500, 13) + "\rтри";
    QApplication::clipboard()->setText(pasted);
    placeInSecond(0);
    box_.paste();
    EXPECT_EQ(box_.fileText(), withAt(1000, "один\r\nдва\r\n" + letters(2500, 13) + "\r\nтри"));
    // The last pasted piece shares its paragraph with the 1000 letters after the cursor, 3 + 1000
    // = 1003, hence a bound a little above the limit.
    EXPECT_LT(longestParagraph(box_), 1010);
}

}  // namespace
